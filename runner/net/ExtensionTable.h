// The package table the extension chunk's reader fills (Extensions.cpp keeps it).
#pragma once
#include <memory>
#include <vector>

class CExtensionPackage;

// Replaces every package (a null entry is an empty slot) and forgets the last preparation.
void ExtensionTable_SetPackages(std::vector<std::unique_ptr<CExtensionPackage>> packages);
