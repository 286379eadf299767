// The HTTP built-ins of the file family take the place of the handlers it registers.
#pragma once

// Replaces the http_get, http_post_string, http_get_file and http_request handlers (the file
// family must be registered).
void Http_InstallFunctions();
