// The maps the dialog event carries, built from the data block the form's answer left. Every
// read stays inside the block.
#include <cstring>
#include <string>

#include "core/DynValue.h"
#include "interaction/AsyncDialogs.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

// The text of `count` bytes from `offset`, up to its terminator; empty outside the block.
std::string BlockText(const HTTP_REQ_CONTEXT* request, int32_t offset, int32_t count) {
    if (request->data == nullptr || offset < 0 || offset >= request->dataSize || count <= 0) return std::string();
    const int32_t available = request->dataSize - offset;
    const char* start = reinterpret_cast<const char*>(request->data + offset);
    return std::string(start, strnlen(start, static_cast<size_t>(count < available ? count : available)));
}

int32_t Finish(const HTTP_REQ_CONTEXT* request, int32_t count, const DSMapPair* pairs, int32_t* map) {
    *map = DSMap_CreateFromPairs(count, pairs);
    DialogQueue_Finish(request->id);
    return ASYNC_EVENT_DIALOG;
}

}  // namespace KW_LOCAL
}  // namespace

// Text entry and question: the text, the number it starts with and the status.
int32_t DialogResult_TextEntry(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    const std::string text = KW_LOCAL::BlockText(request, 0, request->bytesUsed);
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"result", 0.0, text.c_str()},
        {"value", Text_ParseDecimal(text.c_str(), nullptr), nullptr},
        {"status", static_cast<double>(request->result), nullptr},
    };
    return KW_LOCAL::Finish(request, 4, pairs, map);
}

int32_t DialogResult_Message(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", static_cast<double>(request->result), nullptr},
    };
    return KW_LOCAL::Finish(request, 2, pairs, map);
}

// The user name is the first bytes-used bytes; the password follows its terminator. A Cancel
// leaves a block of one byte: no password is read past it.
int32_t DialogResult_Login(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    using namespace KW_LOCAL;
    const std::string user = BlockText(request, 0, request->bytesUsed);
    const std::string password = BlockText(request, request->bytesUsed + 1, request->dataSize);
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"username", 0.0, user.c_str()},
        {"password", 0.0, password.c_str()},
        {"status", static_cast<double>(request->result), nullptr},
    };
    return Finish(request, 4, pairs, map);
}
