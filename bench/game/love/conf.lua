-- The LÖVE side of the whole-game comparison: a 1280 x 720 window, no vertical sync, only the
-- modules the game needs.
function love.conf(t)
    t.identity = nil
    t.window.title = "game comparison"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.window.msaa = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
