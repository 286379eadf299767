// The resource indexes of the application's data file that its code refers to: objects (in
// with-blocks, instance tests and collision tests). Indexes are fixed: no resource is added,
// removed or renamed while the editor runs. The data-file builder's manifest must agree with
// this table, entry for entry.
#pragma once
#include <cstdint>

namespace app::obj {

inline constexpr int32_t oTolerance = 0;
inline constexpr int32_t oController = 1;
inline constexpr int32_t oRainbow = 2;
inline constexpr int32_t oValue = 3;
inline constexpr int32_t oColor = 4;
inline constexpr int32_t oButDisplayEdges = 5;
inline constexpr int32_t oButBrushBig = 6;
inline constexpr int32_t oButBrushSmall = 7;
inline constexpr int32_t oButDisplayPoints = 8;
inline constexpr int32_t oButDisplaySelection = 9;
inline constexpr int32_t oButDisplayFaces = 10;
inline constexpr int32_t oButDisplaySketch = 11;
inline constexpr int32_t oDisplayLayers = 12;
inline constexpr int32_t oDisplayAxis = 13;
inline constexpr int32_t oButPaint = 14;
inline constexpr int32_t oButMove = 15;
inline constexpr int32_t oButSketchPencil = 16;
inline constexpr int32_t oButPipette = 17;
inline constexpr int32_t oButPipetteSelection = 18;
inline constexpr int32_t oButGradient = 19;
inline constexpr int32_t oButDelete = 20;
inline constexpr int32_t oButCollapseEdge = 21;
inline constexpr int32_t oButCreate = 22;
inline constexpr int32_t oButFill = 23;
inline constexpr int32_t oButAutofill = 24;
inline constexpr int32_t oButBeautify = 25;
inline constexpr int32_t oButGrab = 26;
inline constexpr int32_t oButGrabRotate = 27;
inline constexpr int32_t oButGrabScale = 28;
inline constexpr int32_t oButFlip = 29;
inline constexpr int32_t oButGroup = 30;
inline constexpr int32_t oButLayers = 31;
inline constexpr int32_t oButLayerUp = 32;
inline constexpr int32_t oButLayerDown = 33;
inline constexpr int32_t oButSave = 34;
inline constexpr int32_t oButExport = 35;
inline constexpr int32_t oButExport2 = 36;
inline constexpr int32_t oButLoad = 37;
inline constexpr int32_t oButLoadAutosave = 38;
inline constexpr int32_t oButNew = 39;
inline constexpr int32_t oSpyroImport1 = 40;
inline constexpr int32_t oSpyroImport2 = 41;
inline constexpr int32_t oSpyroImport = 42;
inline constexpr int32_t oButUndo = 43;
inline constexpr int32_t oButRedo = 44;
inline constexpr int32_t oToolParent = 45;
inline constexpr int32_t oPaintPar = 46;
inline constexpr int32_t oPalette = 47;
inline constexpr int32_t oOpacity1 = 48;
inline constexpr int32_t oOpacity2 = 49;
inline constexpr int32_t oButHSV = 50;
inline constexpr int32_t oHueSlider = 51;
inline constexpr int32_t oSaturationSlider = 52;
inline constexpr int32_t oValueSlider = 53;
inline constexpr int32_t oLightSlider = 54;
inline constexpr int32_t oContrastSlider = 55;
inline constexpr int32_t oRedSlider = 56;
inline constexpr int32_t oGreenSlider = 57;
inline constexpr int32_t oBlueSlider = 58;
inline constexpr int32_t oRedMSlider = 59;
inline constexpr int32_t oGreenMSlider = 60;
inline constexpr int32_t oBlueMSlider = 61;
inline constexpr int32_t oHSVApply = 62;
inline constexpr int32_t oButSelect = 63;
inline constexpr int32_t oButCamera = 64;
inline constexpr int32_t oCurSolve = 65;
inline constexpr int32_t oButCopy = 66;
inline constexpr int32_t oButPaste = 67;
inline constexpr int32_t oButBgColour = 68;
inline constexpr int32_t oButPaletteFromSky = 69;
inline constexpr int32_t oMenu = 70;
inline constexpr int32_t oCameraMenu = 71;

inline constexpr int32_t kCount = 72;

// The object names in index order.
inline constexpr const char* kNames[kCount] = {
    "oTolerance",
    "oController",
    "oRainbow",
    "oValue",
    "oColor",
    "oButDisplayEdges",
    "oButBrushBig",
    "oButBrushSmall",
    "oButDisplayPoints",
    "oButDisplaySelection",
    "oButDisplayFaces",
    "oButDisplaySketch",
    "oDisplayLayers",
    "oDisplayAxis",
    "oButPaint",
    "oButMove",
    "oButSketchPencil",
    "oButPipette",
    "oButPipetteSelection",
    "oButGradient",
    "oButDelete",
    "oButCollapseEdge",
    "oButCreate",
    "oButFill",
    "oButAutofill",
    "oButBeautify",
    "oButGrab",
    "oButGrabRotate",
    "oButGrabScale",
    "oButFlip",
    "oButGroup",
    "oButLayers",
    "oButLayerUp",
    "oButLayerDown",
    "oButSave",
    "oButExport",
    "oButExport2",
    "oButLoad",
    "oButLoadAutosave",
    "oButNew",
    "oSpyroImport1",
    "oSpyroImport2",
    "oSpyroImport",
    "oButUndo",
    "oButRedo",
    "oToolParent",
    "oPaintPar",
    "oPalette",
    "oOpacity1",
    "oOpacity2",
    "oButHSV",
    "oHueSlider",
    "oSaturationSlider",
    "oValueSlider",
    "oLightSlider",
    "oContrastSlider",
    "oRedSlider",
    "oGreenSlider",
    "oBlueSlider",
    "oRedMSlider",
    "oGreenMSlider",
    "oBlueMSlider",
    "oHSVApply",
    "oButSelect",
    "oButCamera",
    "oCurSolve",
    "oButCopy",
    "oButPaste",
    "oButBgColour",
    "oButPaletteFromSky",
    "oMenu",
    "oCameraMenu",
};

}  // namespace app::obj
