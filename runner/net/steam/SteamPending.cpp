/*
 * Keeps SteamPending objects in one set from construction to destruction; each destructor erases
 * its own entry, which is what ends the loop in SteamPending_DeleteAll.
 */
#include <set>

#include "net/steam/SteamCallbacks.h"

namespace {
namespace KW_LOCAL {

std::set<SteamPending*>& Waiting() {
    static std::set<SteamPending*> waiting;
    return waiting;
}

}  // namespace KW_LOCAL
}  // namespace

SteamPending::SteamPending() { KW_LOCAL::Waiting().insert(this); }

SteamPending::~SteamPending() { KW_LOCAL::Waiting().erase(this); }

void SteamPending_DeleteAll() {
    using namespace KW_LOCAL;
    while (!Waiting().empty()) delete *Waiting().begin();
}
