// Script exceptions.
#pragma once

// Throws a new TypeError with the message; the exception is then pending (status 2).
void JS_ThrowTypeError(const char* message);
