// The physics family's registration: the world, fixture and body built-ins, the joints, and
// the particle names, in their fixed order. The particle built-ins raise the error naming them
// until the particle system is part of the build.
#include "core/Unbuilt.h"
#include "physics/PhysicsFunctions.h"

namespace {

struct PhysicsFunction {
    const char* name;
    BuiltinHandler handler;
    int32_t argc;
    uint8_t flag;
};

const PhysicsFunction kPhysicsFunctions[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2, 1},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0, 1},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2, 1},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2, 1},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2, 1},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2, 1},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2, 1},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2, 1},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2, 1},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2, 1},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2, 1},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3, 1},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5, 1},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2, 1},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3, 1},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2, 1},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4, 1},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1, 1},
    {"physics_apply_force", F_PhysicsApplyForce, 4, 1},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4, 1},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4, 1},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4, 1},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1, 1},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4, 1},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0, 1},
    {"physics_get_friction", F_PhysicsGetFriction, 1, 1},
    {"physics_get_density", F_PhysicsGetDensity, 1, 1},
    {"physics_get_restitution", F_PhysicsGetRestitution, 1, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2, 1},
    {"physics_set_density", F_PhysicsSetDensity, 2, 1},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2, 1},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4, 1},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2, 1},
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7, 1},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8, 1},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11, 1},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13, 1},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12, 1},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12, 1},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5, 1},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8, 1},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7, 0},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2, 1},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2, 1},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3, 1},
    {"physics_joint_delete", F_PhysicsJointDelete, 1, 1},
    {"physics_particle_create", Unbuilt<"physics_particle_create">{}, 8, 1},
    {"physics_particle_delete", Unbuilt<"physics_particle_delete">{}, 1, 1},
    {"physics_particle_delete_region_circle", Unbuilt<"physics_particle_delete_region_circle">{}, 3, 0},
    {"physics_particle_delete_region_box", Unbuilt<"physics_particle_delete_region_box">{}, 4, 0},
    {"physics_particle_delete_region_poly", Unbuilt<"physics_particle_delete_region_poly">{}, 1, 0},
    {"physics_particle_set_flags", Unbuilt<"physics_particle_set_flags">{}, 2, 0},
    {"physics_particle_set_category_flags", Unbuilt<"physics_particle_set_category_flags">{}, 2, 0},
    {"physics_particle_draw", Unbuilt<"physics_particle_draw">{}, 4, 1},
    {"physics_particle_draw_ext", Unbuilt<"physics_particle_draw_ext">{}, 9, 1},
    {"physics_particle_count", Unbuilt<"physics_particle_count">{}, 0, 1},
    {"physics_particle_get_data", Unbuilt<"physics_particle_get_data">{}, 2, 1},
    {"physics_particle_get_data_particle", Unbuilt<"physics_particle_get_data_particle">{}, 3, 1},
    {"physics_particle_group_begin", Unbuilt<"physics_particle_group_begin">{}, 12, 1},
    {"physics_particle_group_circle", Unbuilt<"physics_particle_group_circle">{}, 2, 1},
    {"physics_particle_group_box", Unbuilt<"physics_particle_group_box">{}, 3, 1},
    {"physics_particle_group_polygon", Unbuilt<"physics_particle_group_polygon">{}, 1, 1},
    {"physics_particle_group_add_point", Unbuilt<"physics_particle_group_add_point">{}, 3, 1},
    {"physics_particle_group_end", Unbuilt<"physics_particle_group_end">{}, 0, 1},
    {"physics_particle_group_join", Unbuilt<"physics_particle_group_join">{}, 2, 1},
    {"physics_particle_group_delete", Unbuilt<"physics_particle_group_delete">{}, 1, 1},
    {"physics_particle_group_count", Unbuilt<"physics_particle_group_count">{}, 1, 1},
    {"physics_particle_group_get_data", Unbuilt<"physics_particle_group_get_data">{}, 3, 1},
    {"physics_particle_group_get_mass", Unbuilt<"physics_particle_group_get_mass">{}, 1, 0},
    {"physics_particle_group_get_inertia", Unbuilt<"physics_particle_group_get_inertia">{}, 1, 0},
    {"physics_particle_group_get_centre_x", Unbuilt<"physics_particle_group_get_centre_x">{}, 1, 0},
    {"physics_particle_group_get_centre_y", Unbuilt<"physics_particle_group_get_centre_y">{}, 1, 0},
    {"physics_particle_group_get_vel_x", Unbuilt<"physics_particle_group_get_vel_x">{}, 1, 0},
    {"physics_particle_group_get_vel_y", Unbuilt<"physics_particle_group_get_vel_y">{}, 1, 0},
    {"physics_particle_group_get_ang_vel", Unbuilt<"physics_particle_group_get_ang_vel">{}, 1, 0},
    {"physics_particle_group_get_x", Unbuilt<"physics_particle_group_get_x">{}, 1, 0},
    {"physics_particle_group_get_y", Unbuilt<"physics_particle_group_get_y">{}, 1, 0},
    {"physics_particle_group_get_angle", Unbuilt<"physics_particle_group_get_angle">{}, 1, 0},
    {"physics_particle_set_group_flags", Unbuilt<"physics_particle_set_group_flags">{}, 2, 0},
    {"physics_particle_get_group_flags", Unbuilt<"physics_particle_get_group_flags">{}, 1, 0},
    {"physics_particle_get_max_count", Unbuilt<"physics_particle_get_max_count">{}, 0, 0},
    {"physics_particle_get_radius", Unbuilt<"physics_particle_get_radius">{}, 0, 0},
    {"physics_particle_get_density", Unbuilt<"physics_particle_get_density">{}, 0, 0},
    {"physics_particle_get_damping", Unbuilt<"physics_particle_get_damping">{}, 0, 0},
    {"physics_particle_get_gravity_scale", Unbuilt<"physics_particle_get_gravity_scale">{}, 0, 0},
    {"physics_particle_set_max_count", Unbuilt<"physics_particle_set_max_count">{}, 1, 0},
    {"physics_particle_set_radius", Unbuilt<"physics_particle_set_radius">{}, 1, 0},
    {"physics_particle_set_density", Unbuilt<"physics_particle_set_density">{}, 1, 0},
    {"physics_particle_set_damping", Unbuilt<"physics_particle_set_damping">{}, 1, 0},
    {"physics_particle_set_gravity_scale", Unbuilt<"physics_particle_set_gravity_scale">{}, 1, 0},
};
static_assert(sizeof(kPhysicsFunctions) / sizeof(kPhysicsFunctions[0]) == 98);

}  // namespace

void InitPhysicsFunctions() {
    for (const PhysicsFunction& f : kPhysicsFunctions) Function_Add(f.name, f.handler, f.argc, f.flag);
}
