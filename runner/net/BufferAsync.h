// Asynchronous buffer saves and loads: requests of the asynchronous request list whose file
// work runs on the main thread in the next asynchronous step, one event 72 per request;
// optionally collected into one named group.
#pragma once
#include <cstdint>

#include "net/AsyncRequest.h"

constexpr int32_t ASYNC_EVENT_SAVE_LOAD = 72;

struct BufferAsyncEntry {
    BufferAsyncEntry* next = nullptr;
    int32_t buffer = -1;          // loads: the handle, and the object it named at the call
    const void* bufferObject = nullptr;
    char* name = nullptr;
    uint8_t* data = nullptr;      // saves: the bytes as they were at the call
    int32_t size = 0;
    int32_t offset = 0;
};

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save, BufferAsyncEntry* entries, const char* group, bool fromGroup);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    BufferAsyncEntry* entries;  // newest first; owned
    char* group;
    bool save;
    int32_t status = 1;         // 0 after any failed file
    int32_t error = 0;
    bool fromGroup;
};

// Replaces the five asynchronous handlers of the buffer family (the family must be registered).
void BufferAsync_InstallFunctions();
// Closes an open group and drops what it collected (the game's end).
void BufferAsync_Reset();
