// Sprites added from PNG files with and without transparency chunks (colour_key_images.py writes
// them with Pillow): an RGB and a grey image each with a colour key, a palette whose entries carry
// alpha, and the same palette without. Each is added keeping its alpha, saved back as
// "<name> saved.png" for the test to compare with the file's pixels, and given a precise
// collision mask from its alpha; the mask is logged row by row as an instance showing the
// sprite answers collision_point at each pixel. A -headless game: all of it runs in its room's
// creation code.
#include <cstring>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {

const std::vector<std::string>& ColourKeyCases() {
    static const std::vector<std::string> cases = {"rgb_keyed", "grey_keyed", "palette_alpha", "palette_opaque"};
    return cases;
}

std::vector<uint8_t> ReadRgbaFile(const std::string& path, int32_t* width, int32_t* height) {
    const std::string bytes = ReadFile(path);
    *width = *height = 0;
    if (bytes.size() < 8) return {};
    std::memcpy(width, bytes.data(), 4);
    std::memcpy(height, bytes.data() + 4, 4);
    return std::vector<uint8_t>(bytes.begin() + 8, bytes.end());
}

SampleGame ColourKeyGame(const std::string& imagesFolder) {
    SampleGame g("colour keys");
    g.headless = true;
    g.game.Object("obj_probe");
    std::string code;
    for (const std::string& name : ColourKeyCases()) {
        const std::string png = ReadFile(imagesFolder + "/" + name + ".png");
        g.files[name + ".png"] = std::vector<uint8_t>(png.begin(), png.end());
        code += R"(
            s = sprite_add("NAME.png", 1, false, false, 0, 0)
            sprite_save(s, 0, "NAME saved.png")
            sprite_collision_mask(s, false, 0, 0, 0, 0, 0, 0, 0)
            probe = instance_create(100, 100, obj_probe)
            probe.sprite_index = s
            rows = ""
            for (py = 0; py < sprite_get_height(s); py += 1) {
                rows += " "
                for (px = 0; px < sprite_get_width(s); px += 1)
                    rows += string(collision_point(100 + px, 100 + py, obj_probe, true, false) != noone)
            }
            show_debug_message("@ NAME mask" + rows)
            with (probe) instance_destroy()
        )";
        for (size_t at; (at = code.find("NAME")) != std::string::npos;) code.replace(at, 4, name);
        // A pixel is solid in a precise mask when its alpha is not 0.
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> rgba = ReadRgbaFile(imagesFolder + "/" + name + ".rgba", &width, &height);
        std::string rows;
        for (int32_t y = 0; y < height; ++y) {
            rows += " ";
            for (int32_t x = 0; x < width; ++x) rows += rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0 ? "1" : "0";
        }
        g.expected.push_back(name + " mask" + rows);
    }
    g.game.Room("rm_keys", {}, Ksc("var s, probe, rows, px, py\n" + code));
    return g;
}

}  // namespace games
