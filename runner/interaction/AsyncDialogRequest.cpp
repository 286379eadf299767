// Dialog requests: their queue, their forms on the dialog layer, and their completion when a
// form is answered.
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "game/SubsystemHooks.h"
#include "interaction/AsyncDialogs.h"
#include "net/AsyncStep.h"
#include "platform/dialogs/Dialogs.h"

namespace {
namespace KW_LOCAL {

// Links dialog requests into a queue and keeps the oldest one's form on screen. DialogRequest_Make
// adds a request and opens its form if nothing else was waiting; PollForm later takes the form's
// answer, and Answered stores it in the request and marks it done. The completion chosen when the
// request was built then calls DialogQueue_Finish, which unlinks the request and shows the next.
// The destructor also unlinks, so the queue never keeps a pointer to a destroyed request.
DIALOG_REQ_CONTEXT* g_Waiting = nullptr;  // newest first

char* Copy(const char* text) { return text != nullptr ? String_Duplicate(text) : nullptr; }
void Free(char*& text) {
    if (text != nullptr) MEM_FREE(text);
    text = nullptr;
}

// A question falls to the default and shares the text entry's completion, so a yes delivers the
// text "1", the number read from it and status 1.
AsyncCompletion CompletionOf(int32_t kind) {
    switch (kind) {
        case DIALOG_MESSAGE: return DialogResult_Message;
        case DIALOG_LOGIN: return DialogResult_Login;
        default: return DialogResult_TextEntry;
    }
}

const char* Text(const char* text) { return text != nullptr ? text : ""; }

ModelessRequest FormOf(const DIALOG_REQ_CONTEXT* d) {
    ModelessRequest form;
    switch (d->kind) {
        case DIALOG_TEXT_ENTRY:
            form.kind = ModelessKind::Input;
            form.defaultText = Text(d->third);
            break;
        case DIALOG_QUESTION: form.kind = ModelessKind::Question; break;
        case DIALOG_MESSAGE: form.kind = ModelessKind::Message; break;
        default:
            // A login has no caption or prompt of its own: its first two texts fill the entry
            // fields, hence the early return.
            form.kind = ModelessKind::Login;
            form.defaultText = Text(d->first);
            form.defaultPassword = Text(d->second);
            return form;
    }
    form.caption = Text(d->first);
    form.text = Text(d->second);
    return form;
}

// Completes the request with what the form answered.
void Answered(DIALOG_REQ_CONTEXT* d, const ModelessAnswer& answer) {
    switch (d->kind) {
        case DIALOG_TEXT_ENTRY:
            DialogRequest_Complete(d->id, answer.ok ? 1 : 0, answer.ok ? answer.text.c_str() : "");
            break;
        case DIALOG_QUESTION:
            g_pMainConsole->Output(answer.ok ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
            DialogRequest_Complete(d->id, answer.ok ? 1 : 0, answer.ok ? "1" : "");
            break;
        case DIALOG_MESSAGE: DialogRequest_Complete(d->id, 1, "OK"); break;
        default: {
            if (!answer.ok) {
                DialogRequest_CompleteLogin(d->id, 0, "");
                break;
            }
            // The name's byte length travels with the joined text because a name may itself
            // contain "#"; the split goes by length and never searches for the mark.
            const std::string joined = answer.text + "#" + answer.password;
            DialogRequest_CompleteLogin(d->id, static_cast<int32_t>(answer.text.size()), joined.c_str());
            break;
        }
    }
}

// A form that cannot be opened answers as a user accepting it would.
ModelessAnswer AcceptedAnswer(const DIALOG_REQ_CONTEXT* d) {
    ModelessAnswer answer;
    answer.ok = true;
    if (d->kind == DIALOG_TEXT_ENTRY) answer.text = Text(d->third);
    if (d->kind == DIALOG_LOGIN) {
        answer.text = Text(d->first);
        answer.password = Text(d->second);
    }
    return answer;
}

// The frame hook: takes the answer of the open form. The pass that first sees a form open
// leaves it be, so an answer always arrives in a later frame than the form opened in.
void PollForm(HTTP_REQ_CONTEXT* request) {
    DIALOG_REQ_CONTEXT* d = static_cast<DIALOG_REQ_CONTEXT*>(request);
    if (d->form <= 0 || d->state == ASYNC_STATE_DONE) return;
    IDialogs* dialogs = Dialogs_Get();
    dialogs->PumpModeless();
    const uint32_t pass = AsyncRequest_PassNumber();
    // Zero means not seen yet. If pass 12 is the first to see the form, 12 is stored and the
    // answer can be taken from pass 13 on.
    if (d->firstSeenPass == 0) d->firstSeenPass = pass;
    if (pass == d->firstSeenPass) return;
    ModelessAnswer answer;
    if (!dialogs->TakeModelessAnswer(d->form, &answer)) return;
    // Cleared before completing, so the destructor does not close a form whose answer was already
    // taken.
    d->form = 0;
    Answered(d, answer);
}

// Does nothing while the oldest request has a form open or is done but not yet delivered, so
// repeated calls cannot put a second form on screen.
void ShowOldest() {
    DIALOG_REQ_CONTEXT* d = DialogQueue_Oldest();
    if (d == nullptr || d->form > 0 || d->state == ASYNC_STATE_DONE) return;
    // The yes/no form lets the window take its messages before it opens.
    if (d->kind == DIALOG_QUESTION) Hooks_Input().ProcessMessages();
    d->form = Dialogs_Get()->OpenModeless(FormOf(d));
    d->firstSeenPass = 0;
    // The request is done at once but stays queued until its completion runs, and only then does
    // the next form open.
    if (d->form <= 0) {
        d->form = 0;
        Answered(d, AcceptedAnswer(d));
    }
}

// Gives the request its data block: a copy of the text with its terminator.
void SetData(HTTP_REQ_CONTEXT* request, const char* text) {
    int32_t length = 0;
    // Copied before the old block is freed, so the text may point into that block.
    char* copy = String_DuplicateWithLength(Text(text), &length);
    if (request->data != nullptr) MEM_FREE(request->data);
    request->data = reinterpret_cast<uint8_t*>(copy);
    // The size counts the terminator: "OK" gives 3.
    request->dataSize = length + 1;
}

}  // namespace KW_LOCAL
}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(int32_t dialogKind, const char* firstText, const char* secondText,
                                       const char* thirdText)
    : HTTP_REQ_CONTEXT(nullptr, 0, KW_LOCAL::CompletionOf(dialogKind), nullptr, nullptr, false),
      first(KW_LOCAL::Copy(firstText)),
      second(KW_LOCAL::Copy(secondText)),
      third(KW_LOCAL::Copy(thirdText)),
      kind(dialogKind) {
    frameHook = KW_LOCAL::PollForm;
    endsWithGame = true;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
    using namespace KW_LOCAL;
    // Walking the links rather than the nodes removes the head and a middle node the same way. A
    // request already finished is not found, and nothing changes.
    for (DIALOG_REQ_CONTEXT** link = &g_Waiting; *link != nullptr; link = &(*link)->nextWaiting) {
        if (*link == this) {
            *link = nextWaiting;
            break;
        }
    }
    if (form > 0) Dialogs_Get()->CloseModeless(form);
    Free(first);
    Free(second);
    Free(third);
}

int32_t DialogRequest_Make(int32_t kind, const char* first, const char* second, const char* third) {
    using namespace KW_LOCAL;
    DIALOG_REQ_CONTEXT* d = new DIALOG_REQ_CONTEXT(kind, first, second, third);
    // Read before linking, since afterwards the queue is never empty.
    const bool wasEmpty = g_Waiting == nullptr;
    d->nextWaiting = g_Waiting;
    g_Waiting = d;
    // Taken before ShowOldest, which may process window messages and complete the request, so the
    // request is not touched afterwards.
    const int32_t id = d->id;
    if (wasEmpty) ShowOldest();
    return id;
}

// New requests go in at the head, so the oldest is the tail and finding it walks the whole queue.
DIALOG_REQ_CONTEXT* DialogQueue_Oldest() {
    DIALOG_REQ_CONTEXT* d = KW_LOCAL::g_Waiting;
    while (d != nullptr && d->nextWaiting != nullptr) d = d->nextWaiting;
    return d;
}

void DialogQueue_Finish(int32_t id) {
    using namespace KW_LOCAL;
    for (DIALOG_REQ_CONTEXT** link = &g_Waiting; *link != nullptr; link = &(*link)->nextWaiting) {
        if ((*link)->id == id) {
            DIALOG_REQ_CONTEXT* d = *link;
            *link = d->nextWaiting;
            // The request lives on outside the queue, so it must not keep a link to a neighbour
            // that may be destroyed first.
            d->nextWaiting = nullptr;
            break;
        }
    }
    ShowOldest();
}

void DialogRequest_Complete(int32_t id, int32_t status, const char* text) {
    HTTP_REQ_CONTEXT* request = AsyncRequest_Find(id);
    if (request == nullptr) return;
    KW_LOCAL::SetData(request, text);
    request->result = status;
    request->bytesUsed = request->dataSize;
    request->state = ASYNC_STATE_DONE;
}

void DialogRequest_CompleteLogin(int32_t id, int32_t userNameLength, const char* text) {
    HTTP_REQ_CONTEXT* request = AsyncRequest_Find(id);
    if (request == nullptr) return;
    KW_LOCAL::SetData(request, text);
    // For "bob#pw" and a name length of 3 the block has 7 bytes and length is 6. Byte 3 becomes
    // the terminator, bytesUsed is 3 and the result 4, and the login completion reads the password
    // from offset 4.
    const int32_t length = request->dataSize - 1;
    // Clamped so that the write below reaches the block's own terminator at the furthest.
    const int32_t user = userNameLength < 0 ? 0 : (userNameLength > length ? length : userNameLength);
    request->bytesUsed = user;
    request->result = user;
    if (user != 0) {
        request->data[user] = 0;  // the "#" after the user name
        request->result = user + 1;
    }
    request->state = ASYNC_STATE_DONE;
}
