#include <set>

#include "net/steam/SteamCallbacks.h"

namespace {

std::set<SteamPending*>& Waiting() {
    static std::set<SteamPending*> waiting;
    return waiting;
}

}  // namespace

SteamPending::SteamPending() { Waiting().insert(this); }

SteamPending::~SteamPending() { Waiting().erase(this); }

void SteamPending_DeleteAll() {
    while (!Waiting().empty()) delete *Waiting().begin();
}
