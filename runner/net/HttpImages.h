// Sprites and backgrounds added from a URL: the tables hand the URL and their record to the
// HTTP client, and the finished request decodes the image on the main thread.
#pragma once

// Sets g_SpriteHttpHooks.get and g_BackgroundHttpHooks.get.
void HttpImages_Install();
