-- The LÖVE side of the frame comparison: a 1024 x 768 window, no vertical sync, only the
-- modules the scene needs.
function love.conf(t)
    t.identity = nil
    t.window.title = "frame comparison"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.window.msaa = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
