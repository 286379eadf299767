// The asynchronous dialogs: requests of the asynchronous request list whose forms stay open
// beside the running game. At most one form is on screen; the other requests wait in the
// dialog queue and the oldest is shown when the one on screen has been delivered. An answer
// reaches the game as the dialog event (63) in a later frame than the form opened in.
#pragma once
#include <cstdint>

#include "net/AsyncRequest.h"

enum DialogKind : int32_t {
    DIALOG_TEXT_ENTRY = 0,
    DIALOG_QUESTION = 1,
    DIALOG_MESSAGE = 2,
    DIALOG_LOGIN = 3,
};

struct DIALOG_REQ_CONTEXT final : HTTP_REQ_CONTEXT {
    // Texts are copied (each may be null). Linked at the head of the request list.
    DIALOG_REQ_CONTEXT(int32_t kind, const char* first, const char* second, const char* third);
    // Leaves the dialog queue and closes the form when it is still open.
    ~DIALOG_REQ_CONTEXT() override;

    DIALOG_REQ_CONTEXT* nextWaiting = nullptr;  // the dialog queue, newer to older
    char* first = nullptr;   // the title (kinds 0-2) or the user-name default (login)
    char* second = nullptr;  // the prompt, the message or the password default
    char* third = nullptr;   // the default entry (text entry)
    int32_t kind;
    int32_t form = 0;              // the dialog layer's handle while the form is open
    uint32_t firstSeenPass = 0;    // the delivery pass that first saw the form open
};

// Makes a request, queues it and shows it when no form is on screen; answers its id.
int32_t DialogRequest_Make(int32_t kind, const char* first, const char* second, const char* third);
// Marks the listed request of the id done with the status and the text as its data (an id not
// listed changes nothing).
void DialogRequest_Complete(int32_t id, int32_t status, const char* text);
// Login: the text is the user name (its first `userNameLength` bytes), "#" and the password.
void DialogRequest_CompleteLogin(int32_t id, int32_t userNameLength, const char* text);
// Takes the request of the id out of the dialog queue and shows the oldest one still waiting.
void DialogQueue_Finish(int32_t id);
// The request whose form is on screen or would be next (null when none waits).
DIALOG_REQ_CONTEXT* DialogQueue_Oldest();

// The completions of the kinds: each builds the event's map, finishes the request in the
// dialog queue and answers 63.
int32_t DialogResult_TextEntry(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
int32_t DialogResult_Message(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
int32_t DialogResult_Login(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
