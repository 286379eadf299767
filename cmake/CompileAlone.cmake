# The programs' source files that keep helpers of internal linkage (static, or in an anonymous
# namespace) under names that files beside them in the same target use too. Compiled as one
# with those files, a helper would clash with its namesake or, worse, join its overloads and be
# picked in its place; such a file is compiled on its own. So is the motion bench's allocation
# counter, whose operator new and delete must not be inlined with their callers' code. Paths
# are from the project's root.
get_filename_component(KW_COMPILE_ALONE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(KW_PROGRAM_COMPILE_ALONE
  bench/motion/AllocationCounter.cpp
  kilnrun/InstallGame.cpp
  kilnrun/ShaderResources.cpp
  runner/audio/AudioDebugOverlay.cpp
  runner/audio/AudioStreams.cpp
  runner/audio/MP3Player.cpp
  runner/audio/OggChannel.cpp
  runner/audio/SoundHardware.cpp
  runner/audio/SoundList.cpp
  runner/audio/SoundPlatform.cpp
  runner/game/CommandLine.cpp
  runner/game/DataFileCode.cpp
  runner/game/GameHeader.cpp
  runner/game/GlobalVariablesSystem.cpp
  runner/game/InstanceCommands.cpp
  runner/game/LayerStored.cpp
  runner/game/Objects.cpp
  runner/game/RoomSaved.cpp
  runner/game/Scripts.cpp
  runner/game/TimeLineRunnerHooks.cpp
  runner/graphics/DrawTPE.cpp
  runner/graphics/FontClass.cpp
  runner/graphics/FontList.cpp
  runner/graphics/FontSprites.cpp
  runner/graphics/GRTexture.cpp
  runner/graphics/ModelFile.cpp
  runner/graphics/Surface.cpp
  runner/graphics/TextLayout.cpp
  runner/graphics/Texture.cpp
  runner/graphics/VertexBufferFunctions.cpp
  runner/graphics/VertexBufferWriters.cpp
  runner/graphics/VertexFormatFunctions.cpp
  runner/interaction/AsyncDialogBuiltins.cpp
  runner/interaction/DateBuiltins.cpp
  runner/interaction/HighScoreTable.cpp
  runner/interaction/MiscFamily.cpp
  runner/interaction/actions/ScoreActions.cpp
  runner/net/BufferAsync.cpp
  runner/net/ExternalLibrary.cpp
  runner/net/ReliableUDP.cpp
  runner/net/SocketGreeting.cpp
  runner/net/debugger/DebugGameStructure.cpp
  runner/net/steam/SteamFriends.cpp
  runner/net/steam/SteamUGC.cpp
  runner/physics/ParticleEffect.cpp
  runner/physics/PhysicsFunctionsJoint.cpp
  runner/physics/PhysicsFunctionsParticle.cpp
  runner/physics/PhysicsFunctionsWorld.cpp
  runner/physics/PhysicsJoint.cpp
  runner/physics/PhysicsParticleStep.cpp
  runner/physics/PhysicsParticleSystem.cpp
  runner/physics/PhysicsVariables.cpp
  runner/physics/PhysicsWorldJoints.cpp
  runner/physics/PhysicsWorldParticles.cpp
  runner/platform/dialogs/ScriptedDialogs.cpp
  runner/script/ArithmeticInstructions.cpp
  runner/script/ArrayDirectMethods.cpp
  runner/script/ConversionInstructions.cpp
  runner/script/Conversions.cpp
  runner/script/FunctionCalls.cpp
  runner/script/ObjectConstructor.cpp
  runner/script/ObjectPrototypeRoutines.cpp
  runner/script/ObjectScopeInstructions.cpp
  runner/script/VariableInstructions.cpp
  runner/script/WithInstructions.cpp
  runner/sprites/BackgroundTable.cpp
  runner/sprites/CollisionMask.cpp
  runner/sprites/GraphicsArgs.cpp
  runner/sprites/MotionGrid.cpp
  runner/sprites/MotionPlanning.cpp
  runner/sprites/PathResource.cpp
  runner/sprites/PathTable.cpp
  runner/sprites/SpriteAdd.cpp
  runner/sprites/SpriteDraw.cpp
  runner/sprites/SpriteDrawFunctions.cpp
  runner/sprites/SurfaceDrawFunctions.cpp
  runner/sprites/SurfaceFunctions.cpp
  runner/sprites/SurfaceReadFunctions.cpp
  runner/sprites/TextureFunctions.cpp
  runner/sprites/resources/BackgroundFunctions.cpp
  runner/sprites/vector/VectorDraw.cpp
  runner/storage/BufferFunctions.cpp
  runner/storage/BufferRange.cpp
  runner/storage/DSFunctionsMap.cpp
  runner/storage/DSFunctionsSequence.cpp
  runner/storage/DigestSHA1.cpp
  runner/storage/FileFunctionsText.cpp
  runner/storage/JSONEncode.cpp
  tools/datafile/SkeletonSprite.cpp
  welkinor/controller/ControllerNames.cpp
  welkinor/controller/draw/EdgePick.cpp
  welkinor/controller/draw/FillOverlay.cpp
  welkinor/controller/draw/FillPick.cpp
  welkinor/controller/draw/GrabDrag.cpp
  welkinor/controller/draw/GrabScale.cpp
  welkinor/controller/draw/Pipette.cpp
  welkinor/controller/draw/ScreenCache.cpp
  welkinor/controller/draw/SelectionMarkers.cpp
  welkinor/controller/draw/VertexMarker.cpp
  welkinor/controller/draw/VertexPass.cpp
  welkinor/controller/gui/GuiEvent.cpp
  welkinor/edit/Autofill.cpp
  welkinor/edit/EditNames.cpp
  welkinor/files/FileFault.cpp
  welkinor/files/FileNames.cpp
  welkinor/files/export/DomeDrawModel.cpp
  welkinor/files/export/ExportNames.cpp
  welkinor/files/export/tests/ExportWorld.cpp
  welkinor/files/spyro/LegacySkyImport.cpp
  welkinor/files/spyro/Spyro2Import.cpp
  welkinor/files/spyro/SpyroNames.cpp
  welkinor/link/LinkRecord.cpp
  welkinor/mesh/SkyModelNames.cpp
  welkinor/mesh/TriangleCreate.cpp
  welkinor/mesh/tests/TestGameLink.cpp
  welkinor/models/BlockBuilder.cpp
  welkinor/models/ConeBuilder.cpp
  welkinor/models/CylinderBuilder.cpp
  welkinor/topology/EdgeCollapse.cpp
  welkinor/ui/CameraMenu.cpp
  welkinor/ui/ColourMode.cpp
  welkinor/ui/ColourPicker.cpp
  welkinor/ui/ColourWidgetNames.cpp
  welkinor/ui/CommandNames.cpp
  welkinor/ui/OpacitySliders.cpp
  welkinor/ui/Palette.cpp
  welkinor/ui/RingDrawing.cpp
  welkinor/ui/SelectionMenu.cpp
  welkinor/ui/WidgetLayout.cpp
  welkinor/ui/WidgetNames.cpp
)

# kw_apply_compile_alone(target): the target's files named above stay out of its combined files.
function(kw_apply_compile_alone target)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    return()
  endif()
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${KW_COMPILE_ALONE_ROOT}" "${path}")
    if(relative IN_LIST KW_PROGRAM_COMPILE_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
