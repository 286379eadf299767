// The two kinds of result objects through which Steam answers: a callback, registered for the
// life of the object and run with every structure of its kind, and a call result, armed with the
// handle of one API call and run once with that call's structure.
#pragma once
#include <utility>

#include "net/steam/Steam.h"

template <typename Owner, typename Param>
class CCallback final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param*);

    CCallback(Owner* owner, Handler handler) : m_Owner(owner), m_Handler(handler) {
        m_Callback = Param::k_iCallback;
        if (auto reg = Steam_EntryPoints().registerCallback) {
            reg(this, Param::k_iCallback);
            m_Flags |= k_Registered;
        }
    }
    ~CCallback() {
        if ((m_Flags & k_Registered) == 0) return;
        if (auto unregister = Steam_EntryPoints().unregisterCallback) unregister(this);
        m_Flags &= static_cast<uint8_t>(~k_Registered);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }
    void Run(void* param) override { (m_Owner->*m_Handler)(static_cast<Param*>(param)); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Param)); }

private:
    Owner* m_Owner;
    Handler m_Handler;
};

template <typename Owner, typename Param>
class CCallResult final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param*, bool ioFailure);

    CCallResult() { m_Callback = Param::k_iCallback; }
    ~CCallResult() { Unregister(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Waits for the call's answer (a handle of 0 waits for nothing), forgetting the call it
    // waited for before.
    void Set(SteamAPICall_t call, Owner* owner, Handler handler) {
        Unregister();
        m_Call = call;
        m_Owner = owner;
        m_Handler = handler;
        if (m_Call != 0) {
            if (auto reg = Steam_EntryPoints().registerCallResult) reg(this, m_Call);
        }
    }
    bool IsActive() const { return m_Call != 0; }

    // An answer to another call is not this object's.
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override {
        if (call != m_Call) return;
        m_Call = 0;
        (m_Owner->*m_Handler)(static_cast<Param*>(param), ioFailure);
    }
    void Run(void* param) override {
        m_Call = 0;
        (m_Owner->*m_Handler)(static_cast<Param*>(param), false);
    }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Param)); }

private:
    void Unregister() {
        if (m_Call == 0) return;
        if (auto unregister = Steam_EntryPoints().unregisterCallResult) unregister(this, m_Call);
        m_Call = 0;
    }

    SteamAPICall_t m_Call = 0;
    Owner* m_Owner = nullptr;
    Handler m_Handler = nullptr;
};

// An object that waits for Steam on behalf of one request. Every such object is listed from
// its creation until it is deleted, so that the ones still waiting at shutdown go with Steam.
class SteamPending {
public:
    SteamPending();
    virtual ~SteamPending();
    SteamPending(const SteamPending&) = delete;
    SteamPending& operator=(const SteamPending&) = delete;
};
// Deletes every object still waiting (each unregisters its call first).
void SteamPending_DeleteAll();

// The answer to one call: armed once, its handler runs once and the object deletes itself,
// unless the handler armed it again for a new call.
template <typename Param>
class SteamCallResult : public SteamPending {
public:
    void Arm(SteamAPICall_t call) { m_Result.Set(call, this, &SteamCallResult::Answered); }

protected:
    virtual void OnAnswer(Param* answer, bool ioFailure) = 0;

private:
    void Answered(Param* answer, bool ioFailure) {
        OnAnswer(answer, ioFailure);
        if (!m_Result.IsActive()) delete this;
    }
    CCallResult<SteamCallResult, Param> m_Result;
};

// Starts waiting for the call's answer with a new handler; a call that Steam did not start
// (handle 0) can never be answered and gets none.
template <typename Handler, typename... Args>
void Steam_AwaitAnswer(SteamAPICall_t call, Args&&... args) {
    if (call == 0) return;
    (new Handler(std::forward<Args>(args)...))->Arm(call);
}
