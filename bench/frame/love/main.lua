-- Draws N copies of a 16 x 16 sprite at the places bench_frame uses, each nudged every frame
-- (one pixel right, then back), on the room colour. Frames are counted at the buffer swap:
-- after WARMUP frames, FRAMES frames are timed and "<frames> <microseconds>" is written to
-- RESULT. Arguments: COUNT WARMUP FRAMES RESULT.

local count, warmup, frames, result

-- The same pseudo-random places as bench_frame's scene (a 32-bit linear congruential
-- generator, the high bits taken).
local function places(n)
    local list = {}
    local state = 12345
    local function nextValue(range)
        state = (state * 1664525 + 1013904223) % 4294967296
        return math.floor(state / 256) % range
    end
    for i = 1, n do
        local x = nextValue(1024 - 16)
        local y = nextValue(768 - 16)
        list[i] = {x, y}
    end
    return list
end

-- The shaded disc of bench_frame's scene: opaque inside, clear in the corners.
local function disc()
    local data = love.image.newImageData(16, 16)
    for y = 0, 15 do
        for x = 0, 15 do
            local dx, dy = 2 * x - 15, 2 * y - 15
            local inside = dx * dx + dy * dy <= 256
            data:setPixel(x, y, (64 + x * 12) / 255, (64 + y * 12) / 255, 200 / 255, inside and 1 or 0)
        end
    end
    local image = love.graphics.newImage(data)
    image:setFilter("nearest", "nearest")
    return image
end

function love.run()
    local args = arg
    local first = 1
    -- love passes the game folder first.
    while args[first] ~= nil and tonumber(args[first]) == nil do first = first + 1 end
    count = tonumber(args[first]) or 1000
    warmup = tonumber(args[first + 1]) or 30
    frames = tonumber(args[first + 2]) or 300
    result = args[first + 3] or "love-result.txt"

    local image = disc()
    local list = places(count)
    local xs, ys = {}, {}
    for i, p in ipairs(list) do xs[i], ys[i] = p[1], p[2] end
    -- The room colour 0x402010 in script order: red 0x10, green 0x20, blue 0x40.
    local r, g, b = 0x10 / 255, 0x20 / 255, 0x40 / 255
    local nudge = 1
    local start = 0
    local total = warmup + frames
    return function()
        for frame = 1, total do
            if frame == warmup + 1 then start = love.timer.getTime() end
            love.event.pump()
            for name in love.event.poll() do
                if name == "quit" then return 0 end
            end
            for i = 1, count do xs[i] = xs[i] + nudge end
            nudge = -nudge
            love.graphics.origin()
            love.graphics.clear(r, g, b, 1)
            for i = 1, count do love.graphics.draw(image, xs[i], ys[i]) end
            love.graphics.present()
        end
        local elapsed = love.timer.getTime() - start
        local f = io.open(result, "w")
        f:write(string.format("%d %d\n", frames, math.floor(elapsed * 1e6 + 0.5)))
        f:close()
        return 0
    end
end
