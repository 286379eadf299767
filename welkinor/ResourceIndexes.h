// The resource indexes of the application's data file that its code refers to: objects (in
// with-blocks, instance tests and collision tests) and sprites (in drawing calls). Indexes are
// fixed: no resource is added, removed or renamed while the editor runs. The data-file
// builder's manifest must agree with these tables, entry for entry.
#pragma once
#include <cstdint>

namespace app::obj {

// Zero is a real index, so a test such as "if (index)" would drop this object; a range check has
// to be index >= 0 && index < kCount. Each constant is also the position of its own name in
// kNames: oTolerance is 0 and kNames[0] is "oTolerance".
inline constexpr int32_t oTolerance = 0;
// The controller's event functions carry this object's name and not its number, so the compiler
// won't notice if the index and the data file stop agreeing.
inline constexpr int32_t oController = 1;
// From here to oDisplayAxis the like-named sprites lie exactly 36 higher: oRainbow 2 and sRainbow
// 38, oDisplayAxis 13 and sDisplayAxis 49. The step holds for this run only (oTolerance is 0,
// sTolerance 56), so name the sprite constant rather than compute it.
inline constexpr int32_t oRainbow = 2;
inline constexpr int32_t oValue = 3;
inline constexpr int32_t oColor = 4;
inline constexpr int32_t oButDisplayEdges = 5;
inline constexpr int32_t oButBrushBig = 6;
inline constexpr int32_t oButBrushSmall = 7;
inline constexpr int32_t oButDisplayPoints = 8;
inline constexpr int32_t oButDisplaySelection = 9;
inline constexpr int32_t oButDisplayFaces = 10;
// The like-named sprite is sDisplaySketch, without "But"; swapping the leading letter of an
// object's name does not always give a sprite that exists.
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
// The three grab objects are consecutive (26, 27, 28), but the sprites are not: sCurMove sits at
// 16, between sCurGrab at 15 and sCurGrabRotate at 17.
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
// The two numbered imports come before the plain one, here and in the sprite table, so
// oSpyroImport is 42 and not 40. Sorting the names would break the match with kNames and the
// manifest.
inline constexpr int32_t oSpyroImport1 = 40;
inline constexpr int32_t oSpyroImport2 = 41;
inline constexpr int32_t oSpyroImport = 42;
inline constexpr int32_t oButUndo = 43;
inline constexpr int32_t oButRedo = 44;
inline constexpr int32_t oToolParent = 45;
inline constexpr int32_t oPaintPar = 46;
inline constexpr int32_t oPalette = 47;
// Two opacity objects stand beside a single sprite constant, sOpacity; the two tables do not pair
// off one to one.
inline constexpr int32_t oOpacity1 = 48;
inline constexpr int32_t oOpacity2 = 49;
inline constexpr int32_t oButHSV = 50;
inline constexpr int32_t oHueSlider = 51;
inline constexpr int32_t oSaturationSlider = 52;
inline constexpr int32_t oValueSlider = 53;
inline constexpr int32_t oLightSlider = 54;
inline constexpr int32_t oContrastSlider = 55;
// Objects list red, green and blue first and the three M sliders after them, so a colour and its M
// slider are 3 apart: oRedSlider 56, oRedMSlider 59. The sprite table interleaves them instead, so
// an offset taken from one table picks the wrong entry in the other.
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
// Spelled "Colour", while oColor has no u. The constant, its kNames entry and the builder's
// manifest have to keep the same spelling.
inline constexpr int32_t oButBgColour = 68;
inline constexpr int32_t oButPaletteFromSky = 69;
inline constexpr int32_t oMenu = 70;
// The last object. A new one appended after it, as 72, leaves the existing indexes alone; one
// inserted earlier shifts every later index, in the constants, in kNames and in the manifest
// together.
inline constexpr int32_t oCameraMenu = 71;

// One more than the last index, 71 + 1, and the size of kNames. An extra name fails to compile,
// but a missing one does not: the array's tail is then filled with a null pointer, and every name
// after the gap sits one place too low.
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

// Sprites (as sprite_index of the objects and in drawing calls).
namespace app::spr {

// Sprite numbering starts again at 0, so a bare number does not tell which kind it is: 0 is
// sCurPaint here and oTolerance among the objects. Both sets are plain int32_t, and the compiler
// accepts one where the other is meant.
inline constexpr int32_t sCurPaint = 0;
inline constexpr int32_t sCurPipette = 1;
inline constexpr int32_t sSketchPencil = 2;
inline constexpr int32_t sCurPipetteSelection = 3;
inline constexpr int32_t sCurSelection = 4;
inline constexpr int32_t sCurCamera = 5;
inline constexpr int32_t sCurSolve = 6;
inline constexpr int32_t sCurCopy = 7;
inline constexpr int32_t sCurPaste = 8;
inline constexpr int32_t sCurGradient = 9;
inline constexpr int32_t sCurDelete = 10;
inline constexpr int32_t sCollapseEdge = 11;
inline constexpr int32_t sCurFill = 12;
inline constexpr int32_t sAutofill = 13;
inline constexpr int32_t sCurCreate = 14;
inline constexpr int32_t sCurGrab = 15;
inline constexpr int32_t sCurMove = 16;
inline constexpr int32_t sCurGrabRotate = 17;
inline constexpr int32_t sCurGrabScale = 18;
inline constexpr int32_t sCurFlip = 19;
inline constexpr int32_t sCurGroup = 20;
inline constexpr int32_t sCurLayers = 21;
inline constexpr int32_t sLayerUp = 22;
inline constexpr int32_t sLayerDown = 23;
inline constexpr int32_t sHSV = 24;
inline constexpr int32_t sCurSave = 25;
inline constexpr int32_t sNew = 26;
inline constexpr int32_t sCurBeautify = 27;
inline constexpr int32_t sCurExport = 28;
inline constexpr int32_t sCurExportSpyro1 = 29;
inline constexpr int32_t sSpyroImport1 = 30;
inline constexpr int32_t sSpyroImport2 = 31;
inline constexpr int32_t sSpyroImport = 32;
inline constexpr int32_t sCurLoad = 33;
inline constexpr int32_t sCurLoadAutosave = 34;
// A sprite of its own, not a prefix or a base for the other sCur entries, which run both below and
// above it.
inline constexpr int32_t sCur = 35;
inline constexpr int32_t sCurRainbow = 36;
inline constexpr int32_t sCurValue = 37;
inline constexpr int32_t sRainbow = 38;
inline constexpr int32_t sValue = 39;
inline constexpr int32_t sColor = 40;
inline constexpr int32_t sButDisplayEdges = 41;
inline constexpr int32_t sButBrushBig = 42;
inline constexpr int32_t sButBrushSmall = 43;
inline constexpr int32_t sButDisplayPoints = 44;
inline constexpr int32_t sButDisplaySelection = 45;
inline constexpr int32_t sButDisplayFaces = 46;
inline constexpr int32_t sDisplaySketch = 47;
inline constexpr int32_t sDisplayLayers = 48;
inline constexpr int32_t sDisplayAxis = 49;
inline constexpr int32_t sButUndo = 50;
inline constexpr int32_t sButRedo = 51;
inline constexpr int32_t sButBg1 = 52;
inline constexpr int32_t sButBg2 = 53;
inline constexpr int32_t sButBrushBg = 54;
inline constexpr int32_t sOpacity = 55;
inline constexpr int32_t sTolerance = 56;
inline constexpr int32_t sHueSlider = 57;
inline constexpr int32_t sSaturationSlider = 58;
inline constexpr int32_t sValueSlider = 59;
inline constexpr int32_t sLightSlider = 60;
inline constexpr int32_t sContrastSlider = 61;
// Each colour is followed directly by its M slider: red 62 and 63, green 64 and 65, blue 66 and
// 67. Up to this entry the slider sprites lie 6 above their objects (oHueSlider 51, sHueSlider
// 57); with green the step becomes 7 (57 and 64).
inline constexpr int32_t sRedSlider = 62;
inline constexpr int32_t sRedMSlider = 63;
inline constexpr int32_t sGreenSlider = 64;
inline constexpr int32_t sGreenMSlider = 65;
inline constexpr int32_t sBlueSlider = 66;
inline constexpr int32_t sBlueMSlider = 67;
inline constexpr int32_t sMenuBar = 68;
inline constexpr int32_t sPalette = 69;
inline constexpr int32_t sSelectedColor = 70;
inline constexpr int32_t sGroups = 71;
inline constexpr int32_t sCurBgColour = 72;
// Indexes 72 and 73 are valid for sprites only; used on the object name table they would read past
// its end.
inline constexpr int32_t sCurPaletteFromSky = 73;

// Must stay equal to the last index plus one, 73 + 1. The objects' namespace declares kCount and
// kNames as well, so code that opens both namespaces with using-directives has to qualify them, as
// in spr::kCount, or the names are ambiguous.
inline constexpr int32_t kCount = 74;

// The sprite names in index order.
inline constexpr const char* kNames[kCount] = {
    "sCurPaint",
    "sCurPipette",
    "sSketchPencil",
    "sCurPipetteSelection",
    "sCurSelection",
    "sCurCamera",
    "sCurSolve",
    "sCurCopy",
    "sCurPaste",
    "sCurGradient",
    "sCurDelete",
    "sCollapseEdge",
    "sCurFill",
    "sAutofill",
    "sCurCreate",
    "sCurGrab",
    "sCurMove",
    "sCurGrabRotate",
    "sCurGrabScale",
    "sCurFlip",
    "sCurGroup",
    "sCurLayers",
    "sLayerUp",
    "sLayerDown",
    "sHSV",
    "sCurSave",
    "sNew",
    "sCurBeautify",
    "sCurExport",
    "sCurExportSpyro1",
    "sSpyroImport1",
    "sSpyroImport2",
    "sSpyroImport",
    "sCurLoad",
    "sCurLoadAutosave",
    "sCur",
    "sCurRainbow",
    "sCurValue",
    "sRainbow",
    "sValue",
    "sColor",
    "sButDisplayEdges",
    "sButBrushBig",
    "sButBrushSmall",
    "sButDisplayPoints",
    "sButDisplaySelection",
    "sButDisplayFaces",
    "sDisplaySketch",
    "sDisplayLayers",
    "sDisplayAxis",
    "sButUndo",
    "sButRedo",
    "sButBg1",
    "sButBg2",
    "sButBrushBg",
    "sOpacity",
    "sTolerance",
    "sHueSlider",
    "sSaturationSlider",
    "sValueSlider",
    "sLightSlider",
    "sContrastSlider",
    "sRedSlider",
    "sRedMSlider",
    "sGreenSlider",
    "sGreenMSlider",
    "sBlueSlider",
    "sBlueMSlider",
    "sMenuBar",
    "sPalette",
    "sSelectedColor",
    "sGroups",
    "sCurBgColour",
    "sCurPaletteFromSky",
};

}  // namespace app::spr
