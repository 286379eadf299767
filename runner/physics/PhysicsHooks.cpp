/*
 * Connects the runner to the physics world through one stateless hook object that makes, copies,
 * steps and destroys worlds. Separate functions take down an instance's body and physics object.
 * That teardown goes through the object's own world, so physics objects with a body must be
 * deleted while their world is still alive.
 */
#include "physics/PhysicsHooks.h"

#include <cmath>

#include "core/Instance.h"
#include "game/SubsystemHooks.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

class PhysicsStepHooks final : public IPhysicsHooks {
public:
    CPhysicsWorld* CreateWorld(float pixelsToMetres, int32_t speed, float gravityX, float gravityY) override {
        // A scale that is not a positive number makes no world.
        if (!std::isfinite(pixelsToMetres) || pixelsToMetres <= 0.0f) return nullptr;
        // The caller receives ownership and gives the world back through DestroyWorld.
        CPhysicsWorld* world = new CPhysicsWorld(pixelsToMetres, speed);
        world->SetGravity(gravityX, gravityY);
        return world;
    }
    CPhysicsWorld* CopyWorld(const CPhysicsWorld* source) override { return CPhysicsWorld::CopyConstruct(source); }
    void DestroyWorld(CPhysicsWorld* world) override { delete world; }
    void UpdateWorld(CPhysicsWorld* world, int32_t speed, bool someInstanceOnPath) override {
        world->Update(speed, someInstanceOnPath);
    }
};

PhysicsStepHooks g_PhysicsStepHooks;

}  // namespace KW_LOCAL
}  // namespace

IPhysicsHooks* Physics_StepHooks() { return &KW_LOCAL::g_PhysicsStepHooks; }

void Physics_DeletePhysicsObject(CPhysicsObject* object) {
    if (!object) return;
    // The body goes first because DestroyBody needs the object, which the next line frees.
    if (object->m_pBody) object->m_pWorld->DestroyBody(object);
    delete object;
}

void Physics_DestroyBody(CInstance* instance) {
    Physics_DeletePhysicsObject(instance->m_pPhysicsObject);
    // Clearing the pointer makes a repeated call harmless, since deleting a null object returns at
    // once.
    instance->m_pPhysicsObject = nullptr;
}
