/*
 * Carries out image downloads for sprites and backgrounds through two hooks. Each hook copies the
 * caller's record to the heap and starts a GET with it as user data; the arrival handler passes
 * the URL, result code, bytes and record on to the sprite or background code, which gets the event
 * map to fill.
 */
#include "net/HttpImages.h"

#include "net/HttpClient.h"
#include "sprites/Background.h"
#include "sprites/SpriteAdd.h"

namespace {
namespace KW_LOCAL {

// Missing data or a negative count must become 0 before the cast, as a negative value would turn
// into a huge size_t.
size_t ReceivedLength(const HTTP_REQ_CONTEXT* request) {
    if (request->data == nullptr || request->bytesUsed <= 0) return 0;
    return static_cast<size_t>(request->bytesUsed < request->dataSize ? request->bytesUsed : request->dataSize);
}

int32_t SpriteArrived(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map) {
    return Sprite_OnHttpImage(request->url, *static_cast<SpriteHttpContext*>(userData), request->result,
                              request->data, ReceivedLength(request), map);
}

int32_t BackgroundArrived(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map) {
    return Background_OnImageLoaded(request->url, *static_cast<BackgroundRequest*>(userData), request->result,
                                    request->data, ReceivedLength(request), map);
}

void FreeSpriteContext(HTTP_REQ_CONTEXT* request) {
    delete static_cast<SpriteHttpContext*>(request->userData);
    request->userData = nullptr;
}

void FreeBackgroundRequest(HTTP_REQ_CONTEXT* request) {
    delete static_cast<BackgroundRequest*>(request->userData);
    request->userData = nullptr;
}

bool GetSprite(const char* url, const SpriteHttpContext& context) {
    // The caller's record is only borrowed, so the request gets its own copy. Once Http_Get
    // returns true, FreeSpriteContext deletes it; on false it is deleted here.
    auto* kept = new SpriteHttpContext(context);
    if (Http_Get(url, SpriteArrived, FreeSpriteContext, kept)) return true;
    delete kept;
    return false;
}

bool GetBackground(const char* url, const BackgroundRequest& request) {
    auto* kept = new BackgroundRequest(request);
    if (Http_Get(url, BackgroundArrived, FreeBackgroundRequest, kept)) return true;
    delete kept;
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

void HttpImages_Install() {
    g_SpriteHttpHooks.get = KW_LOCAL::GetSprite;
    g_BackgroundHttpHooks.get = KW_LOCAL::GetBackground;
}
