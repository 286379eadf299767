// The key of a fixed-function program: states that act alike share a program, states that
// change what a pixel becomes get programs of their own.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "platform/gfx/GLFixedFunction.h"
#include "platform/gfx/GfxTypes.h"

namespace {
namespace KW_LOCAL {

// Device states as 2-D drawing leaves them: no lighting, no fog, no alpha test, a bound
// texture modulated by the vertex colour.
struct States {
    // Both arrays start at zero, so a state the constructor does not set reads as 0.
    uint32_t rs[GFX_RS_COUNT] = {};
    uint32_t ts[GFX_TSS_COUNT] = {};
    // This refers to the rs and ts arrays of the same object. A copied States would go on reading
    // the original's arrays, so changes take it by reference.
    GLFixedFunctionStates s;

    States() {
        rs[GFX_RS_SHADEMODE] = GFX_SHADE_GOURAUD;
        // With ALWAYS as the default, switching the alpha test on changes nothing by itself. The
        // cases that want a real test must set the function too.
        rs[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
        rs[GFX_RS_COLORVERTEX] = 1;
        rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_COLOR1;
        ts[GFX_TSS_COLOROP] = ts[GFX_TSS_ALPHAOP] = GFX_TOP_MODULATE;
        ts[GFX_TSS_COLORARG1] = ts[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        ts[GFX_TSS_COLORARG2] = ts[GFX_TSS_ALPHAARG2] = GFX_TA_DIFFUSE;
        s.renderStates = rs;
        s.stage0 = ts;
        s.textureBound = true;
    }
    // The packed form is a single integer, which the tests can compare directly and keep in a set.
    uint64_t Key() const { return GLFixedFunction_MakeKey(s).Packed(); }
};

using Change = std::function<void(States&)>;

// Two changes that must lead to the same key. An empty change stands for the constructor's
// defaults.
struct Pair {
    const char* what;
    Change a, b;
};

// Each call starts from fresh defaults, so no change can carry over into the next case.
uint64_t KeyAfter(const Change& change) {
    States states;
    change(states);
    return states.Key();
}

TEST(GfxFixedFunctionKey, StatesThatActAlikeShareAKey) {
    // The first pair's values, 9 and 26, must fall together as one unknown operation. The other
    // test also lists 9, and there its key must differ from those of the named operations.
    const Pair pairs[] = {
        {"two operations the blend does not know",
         [](States& s) { s.ts[GFX_TSS_COLOROP] = 9; }, [](States& s) { s.ts[GFX_TSS_COLOROP] = 26; }},
        {"the second argument of select-first",
         [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_SELECTARG1; },
         [](States& s) {
             // Select-first reads only the first argument, so even a different source with a
             // complement flag in the second must drop out of the key.
             s.ts[GFX_TSS_COLOROP] = GFX_TOP_SELECTARG1;
             s.ts[GFX_TSS_COLORARG2] = GFX_TA_TFACTOR | GFX_TA_COMPLEMENT;
         }},
        {"current and diffuse at stage 0",
         [](States& s) { s.ts[GFX_TSS_COLORARG2] = GFX_TA_CURRENT; }, [](States&) {}},
        {"the alpha operation of a disabled stage",
         [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_DISABLE; },
         [](States& s) {
             // A disabled colour operation switches off the whole stage, alpha included, so what
             // the alpha operation says no longer counts.
             s.ts[GFX_TSS_COLOROP] = GFX_TOP_DISABLE;
             s.ts[GFX_TSS_ALPHAOP] = GFX_TOP_SELECTARG2;
         }},
        {"an alpha test that passes everything",
         [](States& s) { s.rs[GFX_RS_ALPHATESTENABLE] = 1; }, [](States&) {}},
        {"an alpha test with a function out of range",
         [](States& s) {
             s.rs[GFX_RS_ALPHATESTENABLE] = 1;
             // Zero is no valid comparison. It must count as passing everything, giving the same
             // key as no alpha test at all.
             s.rs[GFX_RS_ALPHAFUNC] = 0;
         },
         [](States&) {}},
        {"lights while lighting is off",
         [](States& s) { s.s.lightTypes[2] = GFX_LIGHT_SPOT; }, [](States&) {}},
        {"a vertex colour source while colour vertex is off",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // With vertex colours off, the diffuse colour comes from the material whichever
             // source is named. The left side keeps COLOR1 from the constructor.
             s.rs[GFX_RS_COLORVERTEX] = 0;
         },
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             s.rs[GFX_RS_COLORVERTEX] = 0;
             s.rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_MATERIAL;
         }},
        {"fog switched on without a mode",
         [](States& s) { s.rs[GFX_RS_FOGENABLE] = 1; }, [](States&) {}},
        {"an unknown fog mode and linear fog",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             // A mode that is set but unknown falls back to linear fog, not to no fog. Only zero
             // in both mode states, as in the pair before, leaves fog off.
             s.rs[GFX_RS_FOGTABLEMODE] = 7;
         },
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_LINEAR;
         }},
        {"range fog with table fog",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_EXP;
             // Range fog matters only to fog worked out per vertex. The other test has the
             // counterpart, where the same switch with a vertex mode must change the key.
             s.rs[GFX_RS_RANGEFOGENABLE] = 1;
         },
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_EXP;
         }},
        {"a bound texture no argument reads",
         [](States& s) {
             // Both operations now take their second argument, which the constructor set to
             // diffuse. Nothing samples the texture, so whether one is bound must not matter.
             s.ts[GFX_TSS_COLOROP] = s.ts[GFX_TSS_ALPHAOP] = GFX_TOP_SELECTARG2;
         },
         [](States& s) {
             s.ts[GFX_TSS_COLOROP] = s.ts[GFX_TSS_ALPHAOP] = GFX_TOP_SELECTARG2;
             s.s.textureBound = false;
         }},
        {"flat and smooth shading of white vertices",
         [](States& s) {
             // When all corners are white, flat and smooth shading give the same colour. Both
             // flags are needed for this: the next pair shows that whiteVertices without unitW
             // gives the ordinary key.
             s.s.whiteVertices = s.s.unitW = true;
             s.rs[GFX_RS_SHADEMODE] = GFX_SHADE_FLAT;
         },
         [](States& s) { s.s.whiteVertices = s.s.unitW = true; }},
        {"white vertices whose w the transform changes, and coloured ones",
         [](States& s) { s.s.whiteVertices = true; }, [](States&) {}},
        {"white vertices under lighting, which reads the vertex colour itself",
         [](States& s) {
             // Lighting takes the vertex colour as an input, so the white-vertex shortcut must not
             // apply and the flags must leave the key alone.
             s.rs[GFX_RS_LIGHTING] = 1;
             s.s.whiteVertices = s.s.unitW = true;
         },
         [](States& s) { s.rs[GFX_RS_LIGHTING] = 1; }},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        // A mismatch here means the same program is built twice; a shared key in the next test
        // would mean pixels drawn by the wrong program.
        EXPECT_EQ(KeyAfter(p.a), KeyAfter(p.b));
    }
}

TEST(GfxFixedFunctionKey, StatesThatChangeThePixelsGetKeysOfTheirOwn) {
    // The first entry changes nothing, so the others are also held against the defaults. Entries
    // must differ from one another too, so a new one has to alter the picture in a way no other
    // entry does.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"2-D drawing", [](States&) {}},
        {"no texture", [](States& s) { s.s.textureBound = false; }},
        {"white vertices", [](States& s) { s.s.whiteVertices = s.s.unitW = true; }},
        {"flat shading", [](States& s) { s.rs[GFX_RS_SHADEMODE] = GFX_SHADE_FLAT; }},
        {"select first", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_SELECTARG1; }},
        {"select second", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_SELECTARG2; }},
        {"modulate 2x", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_MODULATE2X; }},
        {"modulate 4x", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_MODULATE4X; }},
        {"add", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_ADD; }},
        {"add signed", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_ADDSIGNED; }},
        {"subtract", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_SUBTRACT; }},
        {"unknown operation", [](States& s) { s.ts[GFX_TSS_COLOROP] = 9; }},
        {"disabled", [](States& s) { s.ts[GFX_TSS_COLOROP] = GFX_TOP_DISABLE; }},
        {"complemented texture", [](States& s) { s.ts[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE | GFX_TA_COMPLEMENT; }},
        {"replicated texture alpha",
         [](States& s) { s.ts[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE | GFX_TA_ALPHAREPLICATE; }},
        {"texture factor", [](States& s) { s.ts[GFX_TSS_COLORARG2] = GFX_TA_TFACTOR; }},
        {"alpha select", [](States& s) { s.ts[GFX_TSS_ALPHAOP] = GFX_TOP_SELECTARG1; }},
        {"alpha test less",
         [](States& s) {
             // The function is changed along with the switch because the default, ALWAYS, would
             // bring back the key of plain 2-D drawing.
             s.rs[GFX_RS_ALPHATESTENABLE] = 1;
             s.rs[GFX_RS_ALPHAFUNC] = GFX_CMP_LESS;
         }},
        {"alpha test greater",
         [](States& s) {
             s.rs[GFX_RS_ALPHATESTENABLE] = 1;
             s.rs[GFX_RS_ALPHAFUNC] = GFX_CMP_GREATER;
         }},
        {"alpha test never",
         [](States& s) {
             // NEVER discards everything, so unlike ALWAYS it cannot be dropped from the key.
             s.rs[GFX_RS_ALPHATESTENABLE] = 1;
             s.rs[GFX_RS_ALPHAFUNC] = GFX_CMP_NEVER;
         }},
        {"table fog on depth",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_LINEAR;
         }},
        {"table fog on w",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_LINEAR;
             // The render states match those of the entry before. Only the projection flag tells
             // them apart, because it decides whether fog is measured by w or by depth.
             s.s.wProjection = true;
         }},
        {"exponential table fog",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_EXP2;
         }},
        {"vertex fog",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             // The table mode stays at zero, so the fog comes from the vertex mode. The key must
             // keep this apart from linear table fog.
             s.rs[GFX_RS_FOGVERTEXMODE] = GFX_FOG_LINEAR;
         }},
        {"vertex range fog",
         [](States& s) {
             s.rs[GFX_RS_FOGENABLE] = 1;
             s.rs[GFX_RS_FOGVERTEXMODE] = GFX_FOG_LINEAR;
             // Distance by range differs from distance by depth, so with vertex fog this switch
             // has to reach the key.
             s.rs[GFX_RS_RANGEFOGENABLE] = 1;
         }},
        {"lighting without lights", [](States& s) { s.rs[GFX_RS_LIGHTING] = 1; }},
        {"a point light",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // The light's type is part of the key: this entry and the spot light below differ in
             // nothing else.
             s.s.lightTypes[0] = GFX_LIGHT_POINT;
         }},
        {"a spot light",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             s.s.lightTypes[0] = GFX_LIGHT_SPOT;
         }},
        {"a directional light in slot 7",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // A light in a high slot, with the lower ones empty, must still be seen.
             s.s.lightTypes[7] = GFX_LIGHT_DIRECTIONAL;
         }},
        {"normalised normals",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // Normals are used by lighting, so this switch is tried with lighting on.
             s.rs[GFX_RS_NORMALIZENORMALS] = 1;
         }},
        {"the material's diffuse colour",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // Colour vertex is still on from the constructor, so here the source does count,
             // unlike in the sharing pair that turns it off.
             s.rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_MATERIAL;
         }},
        {"the vertex's emissive colour",
         [](States& s) {
             s.rs[GFX_RS_LIGHTING] = 1;
             // The emissive source starts at zero, so this names the vertex colour where the plain
             // lighting entry does not.
             s.rs[GFX_RS_EMISSIVEMATERIALSOURCE] = GFX_MCS_COLOR1;
         }},
    };
    // The set gathers the keys seen so far, which compares each entry with all those before it.
    std::set<uint64_t> keys;
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // insert reports false in second when the key is already there. The trace names the later
        // entry of a clash, not the earlier one, and EXPECT lets the loop go on to find further
        // clashes.
        EXPECT_TRUE(keys.insert(KeyAfter(change)).second) << "shares a key with an earlier case";
    }
}

}  // namespace KW_LOCAL
}  // namespace
