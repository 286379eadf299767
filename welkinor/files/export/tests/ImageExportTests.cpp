// The panorama and cube-map exports on the graphics device, reached through the export button:
// the PNG files (read back by Pillow and pngcheck), what the views show, the render states
// they leave, surfaces that cannot be made and images that cannot be written.
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <map>
#include <sstream>

#include "GraphicsBuiltinFixture.h"
#include "core/tests/support/TestExit.h"
#include "graphics/Model3D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/View.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/tests/ExportSky.h"
#include "welkinor/files/export/tests/ExportWorld.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    pclose(pipe);
    return output;
}

// A rectangle of an image, [x0, x1) × [y0, y1).
struct Area {
    int x0, y0, x1, y1;
};

// What Pillow reads: the mode and size, and the distinct RGBA colours of each area ("r,g,b,a"
// each, in ascending order).
struct ImageReading {
    std::string mode;
    int width = 0, height = 0;
    std::vector<std::vector<std::string>> colours;
};
ImageReading ReadImage(const std::string& path, const std::vector<Area>& areas) {
    std::string command = "'" + TestSupport_Python("PIL, numpy") +
                          "' -c \"import sys\nimport numpy as np\nfrom PIL import Image\n"
                          "im = Image.open(sys.argv[1])\nprint(im.mode, im.size[0], im.size[1])\n"
                          "a = np.ascontiguousarray(np.asarray(im.convert('RGBA'))).view('<u4')[:, :, 0]\n"
                          "for r in sys.argv[2:]:\n"
                          "    x0, y0, x1, y1 = map(int, r.split(','))\n"
                          "    u = np.unique(a[y0:y1, x0:x1])\n"
                          "    print(' '.join('%d,%d,%d,%d' % (c & 255, c >> 8 & 255, c >> 16 & 255, c >> 24) "
                          "for c in u[:8]))\" '" +
                          path + "'";
    for (const Area& a : areas) {
        command += " " + std::to_string(a.x0) + "," + std::to_string(a.y0) + "," + std::to_string(a.x1) + "," +
                   std::to_string(a.y1);
    }
    std::istringstream out(RunCommand(command + " 2>&1"));
    ImageReading reading;
    std::string line;
    std::getline(out, line);
    std::istringstream head(line);
    head >> reading.mode >> reading.width >> reading.height;
    while (std::getline(out, line)) {
        std::istringstream words(line);
        std::vector<std::string> colours;
        for (std::string c; words >> c;) colours.push_back(c);
        reading.colours.push_back(colours);
    }
    return reading;
}

// A script colour as Pillow prints an opaque pixel of it.
std::string Opaque(double colour) {
    const auto c = static_cast<uint32_t>(colour);
    return std::to_string(c & 255) + "," + std::to_string((c >> 8) & 255) + "," + std::to_string((c >> 16) & 255) +
           ",255";
}

// Script colours (red + green × 256 + blue × 65536).
// How a model vertex of that colour shows: the runner marks a vertex's own colour by the lowest
// bit of its red.
std::string Drawn(double colour) { return Opaque(static_cast<uint32_t>(colour) | 1u); }

constexpr double kScriptRed = 255, kScriptGreen = 255 * 256, kScriptBlue = 255 * 65536, kScriptYellow = 255 + 255 * 256;
constexpr double kSkyBlue = 30 + 60 * 256 + 90 * 65536;

using Vec = std::array<double, 3>;
Vec Add(const Vec& a, const Vec& b, double scale) { return {a[0] + b[0] * scale, a[1] + b[1] * scale, a[2] + b[2] * scale}; }
double Facing(const Vec& a, const Vec& b, const Vec& c, const Vec& outwards) {
    const Vec ab = Add(b, a, -1), ac = Add(c, a, -1);
    const Vec n = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    return n[0] * outwards[0] + n[1] * outwards[1] + n[2] * outwards[2];
}

class ImageExportTest : public GraphicsBuiltinTest {
protected:
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        if (HasFatalFailure()) return;
        std::string fault;
        ASSERT_TRUE(m_World.Start(&fault)) << fault;
        m_Self = m_World.controller();
        ExportSky_Clear(m_Self);
        ExportWorld::Background() = kSkyBlue;
        DynValue_SetString(app::Var(m_Self, project::modelname), "untitled.welk");
        DynValue_SetString(app::Var(m_Self, project::directory), "");
        // What the controller leaves for the buttons' draw events: 3-D mode, back-face culling
        // on and the world transform at the identity.
        Call("d3d_start");
        Call("d3d_set_culling", {1});
        Call("d3d_transform_set_identity");
    }
    void TearDown() override {
        m_World.Stop();
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        GraphicsBuiltinTest::TearDown();
    }

    // A file of the test's own folder, outside the save area.
    std::string Out(const std::string& name) const { return m_Root.Path(name); }
    // The export button clicked, the save dialog answering the name.
    void Click(const std::string& name) {
        ExportWorld::Dialogs().saveAnswers = {name};
        ExportButton_Click(m_World.exportButton(), m_World.exportButton());
    }
    static const std::vector<std::string>& Messages() { return ExportWorld::Dialogs().messages; }

    // The render states the exports leave, and the world transform.
    static bool DepthTest() { return g_DrawState.hiddenSurface && RenderStateCache::GetRenderState(RS_ZENABLE) == 1; }
    static bool DepthWrites() { return RenderStateCache::GetRenderState(RS_ZWRITEENABLE) == 1; }
    static bool Culling() { return RenderStateCache::GetRenderState(RS_CULLMODE) != 0; }
    static bool WorldIsIdentity() {
        const GfxMatrix world = GR_D3D_GetMatrix(MK_WORLD);
        const GfxMatrix identity = GfxMatrix_Identity();
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (world.m[r][c] != identity.m[r][c]) return false;
            }
        }
        return true;
    }
    // How many models the model table holds.
    static int Models() {
        int n = 0;
        for (int i = 0; i < 64; ++i) n += Model_Get(i) != nullptr;
        return n;
    }

    // A flat triangle 100 from the centre in the direction d, spanning 60 along u and 70 along
    // v, in one colour and layer. Turned the way the starting sky's triangles turn (their front
    // faces the centre) when `likeTheDome`, else the other way.
    void Patch(const Vec& d, const Vec& u, const Vec& v, double colour, double layer, bool likeTheDome = true) {
        const Vec centre = Add({0, 0, 0}, d, 100);
        Vec a = Add(Add(centre, u, -30), v, -30), b = Add(Add(centre, u, 30), v, -30), c = Add(centre, v, 40);
        if ((Facing(a, b, c, d) > 0) != (DomeWinding() > 0) || !likeTheDome) std::swap(a, b);
        if (!likeTheDome && (Facing(a, b, c, d) > 0) == (DomeWinding() > 0)) std::swap(a, b);
        const double corners[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}};
        ExportSky_AddPatch(m_Self, corners, colour, layer);
    }
    // The sign of (b − a) × (c − a) against the outward direction for the starting sky's first
    // triangle.
    double DomeWinding() {
        static double sign = 0;
        if (sign == 0) {
            ExportWorld world;
            ExportSky_Starting(m_Self);
            Vec p[3];
            for (int k = 0; k < 3; ++k) {
                const double v = app::Get2(m_Self, ctl::triangle_v, 0, k);
                p[k] = {app::Get(m_Self, ctl::vertex_x, v), app::Get(m_Self, ctl::vertex_y, v),
                        app::Get(m_Self, ctl::vertex_z, v)};
            }
            const Vec centroid = Add(Add(p[0], p[1], 1), p[2], 1);
            sign = Facing(p[0], p[1], p[2], centroid) > 0 ? 1 : -1;
            ExportSky_Clear(m_Self);
        }
        return sign;
    }

    ExportWorld m_World;
    CInstance* m_Self = nullptr;
};

// --- the panorama ---------------------------------------------------------------------------

TEST_F(ImageExportTest, APanoramaOfAnEmptySkyIsTheBackgroundColour) {
    Call("d3d_set_zwriteenable", {0});
    Call("d3d_set_hidden", {0});
    app::Set(m_Self, xp::ctl::pitch, 7);
    const int surfaces = Surface_Count();
    Click(Out("empty.png"));
    EXPECT_TRUE(Messages().empty());

    const std::string path = Out("empty.png");
    const std::string check = RunCommand("pngcheck -v '" + path + "' 2>&1");
    EXPECT_NE(check.find("4096 x 1024 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << check;
    EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
    const ImageReading image = ReadImage(path, {{0, 0, 4096, 1024}});
    EXPECT_EQ(image.mode, "RGBA");
    EXPECT_EQ(image.width, 4096);
    EXPECT_EQ(image.height, 1024);
    EXPECT_EQ(image.colours, (std::vector<std::vector<std::string>>{{Opaque(kSkyBlue)}}));

    EXPECT_TRUE(DepthTest());
    EXPECT_TRUE(DepthWrites());
    EXPECT_TRUE(Culling());
    EXPECT_TRUE(WorldIsIdentity());
    EXPECT_EQ(app::Get(m_Self, xp::ctl::pitch), 0);
    EXPECT_EQ(Surface_Count(), surfaces);
    EXPECT_EQ(Models(), 0);
}

TEST_F(ImageExportTest, ThePanoramaTurnsAQuarterEvery1024Columns) {
    ExportSky_Starting(m_Self);
    // Each vertex coloured by the quarter about the z axis it lies in, the quarters centred on
    // +x (red), +y (green), -x (blue) and -y (yellow).
    const double colours[4] = {kScriptRed, kScriptGreen, kScriptBlue, kScriptYellow};
    for (double v = 0; v < app::Get(m_Self, ctl::num_vertices); ++v) {
        const double angle =
            std::atan2(app::Get(m_Self, ctl::vertex_y, v), app::Get(m_Self, ctl::vertex_x, v)) * 180 / M_PI;
        const int quarter = static_cast<int>(std::floor(std::fmod(angle + 45 + 360, 360) / 90));
        app::Set(m_Self, ctl::vertex_color, v, colours[quarter]);
    }
    Click(Out("quarters.png"));
    const ImageReading image =
        ReadImage(Out("quarters.png"), {{0, 448, 1, 576}, {1024, 448, 1025, 576}, {2048, 448, 2049, 576},
                                             {3072, 448, 3073, 576}});
    ASSERT_EQ(image.colours.size(), 4u);
    for (const auto& column : image.colours) ASSERT_EQ(column.size(), 1u);
    EXPECT_EQ(image.colours[0][0], Drawn(kScriptYellow));
    EXPECT_EQ(image.colours[1][0], Drawn(kScriptBlue));
    EXPECT_EQ(image.colours[2][0], Drawn(kScriptGreen));
    EXPECT_EQ(image.colours[3][0], Drawn(kScriptRed));
}

// Where layers overlap the lowest shows (the model holds it last and nothing is depth-tested);
// within a layer the triangle of the higher index. Column 0 looks along -y, column 2048 along +y.
TEST_F(ImageExportTest, ThePanoramaShowsTheLowestLayerAndTheHighestIndex) {
    const Vec x{1, 0, 0}, z{0, 0, 1};
    Patch({0, -1, 0}, x, z, kScriptRed, 1);
    Patch({0, -1, 0}, x, z, kScriptGreen, 0);
    Patch({0, -1, 0}, x, z, kScriptBlue, 1);
    Patch({0, 1, 0}, x, z, kScriptRed, 0);
    Patch({0, 1, 0}, x, z, kScriptBlue, 0);
    Patch({0, 1, 0}, x, z, kScriptYellow, 2);
    Click(Out("layers.png"));
    const ImageReading image = ReadImage(Out("layers.png"), {{0, 500, 1, 524}, {2048, 500, 2049, 524}});
    EXPECT_EQ(image.colours, (std::vector<std::vector<std::string>>{{Drawn(kScriptGreen)}, {Drawn(kScriptBlue)}}));
}

// --- the cube map ---------------------------------------------------------------------------

// The cross: the tiles the six views fill, and the six that stay as a new surface is made.
const Area kDrawnTiles[] = {{1024, 1024, 2048, 2048}, {0, 1024, 1024, 2048},    {2048, 1024, 3072, 2048},
                            {3072, 1024, 4096, 2048}, {1024, 0, 2048, 1024},    {1024, 2048, 2048, 3072}};
const Area kBlankTiles[] = {{0, 0, 1024, 1024},       {2048, 0, 3072, 1024},    {3072, 0, 4096, 1024},
                            {0, 2048, 1024, 3072},    {2048, 2048, 3072, 3072}, {3072, 2048, 4096, 3072}};

TEST_F(ImageExportTest, ACubeMapOfAnEmptySkyIsSixBackgroundTilesInACross) {
    Call("d3d_set_culling", {0});
    Call("d3d_set_zwriteenable", {0});
    const int surfaces = Surface_Count();
    Click(Out("empty.PNG"));
    EXPECT_TRUE(Messages().empty());

    const std::string path = Out("empty.PNG");
    const std::string check = RunCommand("pngcheck -v '" + path + "' 2>&1");
    EXPECT_NE(check.find("4096 x 3072 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << check;
    EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
    std::vector<Area> areas(std::begin(kDrawnTiles), std::end(kDrawnTiles));
    areas.insert(areas.end(), std::begin(kBlankTiles), std::end(kBlankTiles));
    const ImageReading image = ReadImage(path, areas);
    EXPECT_EQ(image.mode, "RGBA");
    EXPECT_EQ(image.width, 4096);
    EXPECT_EQ(image.height, 3072);
    std::vector<std::vector<std::string>> expected(6, {Opaque(kSkyBlue)});
    expected.resize(12, {"0,0,0,0"});
    EXPECT_EQ(image.colours, expected);

    EXPECT_TRUE(Culling());
    EXPECT_TRUE(DepthTest());
    EXPECT_TRUE(DepthWrites());
    EXPECT_TRUE(WorldIsIdentity());
    EXPECT_EQ(Surface_Count(), surfaces);
    EXPECT_EQ(Models(), 0);
}

// Every view draws back faces too, the lowest layer over the others and within a layer the
// higher index. The views look along +x, -y, +y, -x, +z and -z, in the cross's tiles (1, 1),
// (0, 1), (2, 1), (3, 1), (1, 0) and (1, 2).
TEST_F(ImageExportTest, TheCubeMapDrawsBackFacesAndTheLowestLayerOnTop) {
    const Vec x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Patch(x, y, z, kScriptRed, 0, true);
    Patch(y, x, z, kScriptRed, 0, false);
    Patch({0, -1, 0}, x, z, kScriptRed, 1);
    Patch({0, -1, 0}, x, z, kScriptGreen, 0);
    Patch({-1, 0, 0}, y, z, kScriptGreen, 0);
    Patch({-1, 0, 0}, y, z, kScriptRed, 1);
    Patch({0, 0, -1}, x, y, kScriptRed, 3);
    Patch({0, 0, -1}, x, y, kScriptBlue, 3);
    Click(Out("views.PNG"));
    std::vector<Area> centres;
    for (const Area& tile : kDrawnTiles) centres.push_back({tile.x0 + 500, tile.y0 + 500, tile.x0 + 524, tile.y0 + 524});
    const ImageReading image = ReadImage(Out("views.PNG"), centres);
    EXPECT_EQ(image.colours, (std::vector<std::vector<std::string>>{{Drawn(kScriptRed)},
                                                                    {Drawn(kScriptGreen)},
                                                                    {Drawn(kScriptRed)},
                                                                    {Drawn(kScriptGreen)},
                                                                    {Opaque(kSkyBlue)},
                                                                    {Drawn(kScriptBlue)}}));
}

// --- failures -------------------------------------------------------------------------------

// The surface size that cannot be made, and the texture maker behind the surfaces.
struct Refusal {
    int32_t width = 0, height = 0;
    int32_t (*make)(int32_t, int32_t, bool) = nullptr;
};
Refusal g_Refusal;
int32_t RefusingTextureMaker(int32_t width, int32_t height, bool target) {
    if (width == g_Refusal.width && height == g_Refusal.height) return -1;
    return g_Refusal.make(width, height, target);
}

// A surface that cannot be made: what was made is freed, the states are left as a finished
// export leaves them, no file is written and the failure is reported by the file's name.
TEST_F(ImageExportTest, ASurfaceThatCannotBeMadeWritesNothingAndIsReported) {
    struct Case {
        const char* file;
        int32_t width, height;
    };
    const Case cases[] = {
        {"first.png", 4096, 1024}, {"second.png", 1, 1024}, {"first.PNG", 1024, 1024}, {"second.PNG", 4096, 3072},
    };
    g_Refusal.make = Surface_Services().textureCreateBlank;
    Surface_Services().textureCreateBlank = RefusingTextureMaker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_Refusal.width = c.width;
        g_Refusal.height = c.height;
        ExportWorld::Dialogs().messages.clear();
        Call("d3d_set_culling", {0});
        Call("d3d_set_zwriteenable", {0});
        Call("d3d_set_hidden", {0});
        const int surfaces = Surface_Count();
        Click(Out(c.file));
        EXPECT_EQ(Messages(), std::vector<std::string>{"Could not export the sky to " + Out(c.file) +
                                                       "\rNo surface of " + std::to_string(c.width) + " x " +
                                                       std::to_string(c.height) +
                                                       " pixels could be made to draw the image in."});
        EXPECT_FALSE(std::filesystem::exists(Out(c.file)));
        EXPECT_EQ(Surface_Count(), surfaces);
        EXPECT_EQ(Models(), 0);
        EXPECT_TRUE(DepthTest());
        EXPECT_TRUE(DepthWrites());
        EXPECT_EQ(Culling(), std::string(c.file).ends_with(".PNG"));
    }
    Surface_Services().textureCreateBlank = g_Refusal.make;
}

TEST_F(ImageExportTest, AnImageThatCannotBeWrittenIsReportedByItsName) {
    std::filesystem::create_directories(Out("taken.PNG"));
    Click(Out("taken.PNG"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not export the sky to " + Out("taken.PNG") + "\rThe image could not be written."});
    EXPECT_EQ(Models(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
