-- The whole-game comparison's game for LÖVE 11.4: the game of bench/game/GameScene.cpp, written
-- as a LÖVE user writes it. A table per entity; the walls in a spatial hash of 64-pixel cells
-- made once, the mobs in one of 32-pixel cells kept up to date as they move; the mobs sorted by y
-- with table.sort each frame for drawing; drawn through a SpriteBatch (MODE "batch") or with one
-- love.graphics.draw a sprite (MODE "each").
--
-- The rules, the random streams and the order of a frame's work are the runner's: the
-- animation; each shooter's alarm; the controller's step (its heal once a second), then each
-- mob's and each bullet's; the motion; each bullet's collision with the first mob it meets; the
-- drawing. Motion works as the runner's built-in variables do: setting a direction or a speed
-- sets the two speeds, setting one speed sets the direction and speed.
--
-- Frames are timed from one frame's start to the next; love.update's work and the sort are
-- timed apart. After WARMUP frames, FRAMES frames are kept, and RESULT gets one line:
--   frames F frame_us <median> step_us <median> update_us <median> sort_us <median> hits H
--   bullets B wall_tests W heals E kills K mobs M
-- (step_us: the median of each frame's update and sort together; the counts over all WARMUP +
-- FRAMES frames). Arguments: MOBS WARMUP FRAMES MODE RESULT.

local floor, sqrt, atan2, cos, sin, fmod = math.floor, math.sqrt, math.atan2, math.cos, math.sin, math.fmod
local W, H = 1280, 720
local MOB, WALL, BULLET = 16, 32, 4
local RAD = math.pi / 180

-- The runner's rounding of a position to a whole pixel: to nearest, halves to even.
local function round(v)
    local r = floor(v + 0.5)
    if r - v == 0.5 and r % 2 == 1 then r = r - 1 end
    return r
end

-- Each entity's stream: a whole number below `range` from its own seed.
local function rand(e, range)
    local s = (e.seed * 1664525 + 1013904223) % 4294967296
    e.seed = s
    return floor(s / 256) % range
end

local function pointDirection(x1, y1, x2, y2)
    local dx, dy = x2 - x1, y2 - y1
    if dx == 0 then
        if dy > 0 then return 270 elseif dy < 0 then return 90 else return 0 end
    end
    local d = atan2(dy, dx) / RAD
    if d > 0 then return 360 - d end
    return -d
end

local function angleDifference(a, b)
    return fmod(fmod(a - b, 360) + 540, 360) - 180
end

local function setDirection(e, d)
    d = fmod(d, 360)
    if d < 0 then d = d + 360 end
    e.dir = d
    e.hs = cos(d * RAD) * e.speed
    e.vs = -sin(d * RAD) * e.speed
end

-- After one speed is set: the direction and speed that the two speeds make.
local function fromSpeeds(e)
    local h, v = e.hs, e.vs
    if h ~= 0 then
        local a = atan2(v, h) / RAD
        e.dir = fmod(a > 0 and 360 - a or -a, 360)
    elseif v > 0 then
        e.dir = 270
    elseif v < 0 then
        e.dir = 90
    else
        e.dir = 0
    end
    e.speed = sqrt(h * h + v * v)
end

local function clamp(v, lo, hi)
    if v < lo then return lo elseif v > hi then return hi end
    return v
end

-- Spatial hashes: a cell's key from its column and row (a few cells beyond the room's edges).
local function cellKey(cx, cy) return (cy + 4) * 128 + cx + 4 end

-- The walls: each in every 64-pixel cell it covers.
local WALL_CELL = 64
local walls, wallCells = {}, {}

local function addWall(x, y)
    local w = {x = x, y = y}
    walls[#walls + 1] = w
    for cy = floor(y / WALL_CELL), floor((y + WALL - 1) / WALL_CELL) do
        for cx = floor(x / WALL_CELL), floor((x + WALL - 1) / WALL_CELL) do
            local key = cellKey(cx, cy)
            local cell = wallCells[key]
            if not cell then cell = {} wallCells[key] = cell end
            cell[#cell + 1] = w
        end
    end
end

-- Whether a mob at (x, y) meets a wall: the boxes of whole pixels the runner gives them.
local function meetsWall(x, y)
    local left, top = round(x), round(y)
    local right, bottom = left + MOB - 1, top + MOB - 1
    for cy = floor(top / WALL_CELL), floor(bottom / WALL_CELL) do
        for cx = floor(left / WALL_CELL), floor(right / WALL_CELL) do
            local cell = wallCells[cellKey(cx, cy)]
            if cell then
                for i = 1, #cell do
                    local w = cell[i]
                    if left <= w.x + WALL - 1 and w.x <= right and top <= w.y + WALL - 1 and w.y <= bottom then
                        return true
                    end
                end
            end
        end
    end
    return false
end

-- The mobs: each in the 32-pixel cell of its top-left corner, its place in the cell kept on it.
local MOB_CELL = 32
local mobCells = {}

local function mobCellKey(m) return cellKey(floor(m.x / MOB_CELL), floor(m.y / MOB_CELL)) end

local function gridAdd(m, key)
    local cell = mobCells[key]
    if not cell then cell = {} mobCells[key] = cell end
    local n = #cell + 1
    cell[n] = m
    m.cell, m.slot = key, n
end

local function gridRemove(m)
    local cell = mobCells[m.cell]
    local n = #cell
    local last = cell[n]
    cell[m.slot] = last
    last.slot = m.slot
    cell[n] = nil
end

-- The game's state and counts.
local mobs, drawOrder, shooters, bullets = {}, {}, {}, {}
local control = {seed = 12345, ticks = 0}
local hits, bulletsMade, wallTests, heals, kills = 0, 0, 0, 0, 0
local made = 0  -- mobs made so far: each mob's serial
local died = false

local function newTarget(m)
    m.tx = rand(m, W - MOB)
    m.ty = rand(m, H - MOB)
end

local function newMob(seed, shooter)
    made = made + 1
    local m = {seed = seed, shooter = shooter, image = 0, alarm = -1, serial = made}
    m.x = rand(m, W - MOB)
    m.y = rand(m, H - MOB)
    while meetsWall(m.x, m.y) do
        m.x = rand(m, W - MOB)
        m.y = rand(m, H - MOB)
    end
    m.hp = 3
    m.speed = 1 + rand(m, 3) * 0.5
    m.dir, m.hs, m.vs = 0, m.speed, 0
    newTarget(m)
    if shooter then
        m.alarm = 1 + rand(m, 30)
        shooters[#shooters + 1] = m
    end
    mobs[#mobs + 1] = m
    drawOrder[#drawOrder + 1] = m
    gridAdd(m, mobCellKey(m))
    return m
end

local function killMob(m)
    kills = kills + 1
    if m.shooter then
        for i = 1, #shooters do
            if shooters[i] == m then table.remove(shooters, i) break end
        end
    end
    m.dead = true
    gridRemove(m)
    died = true
    newMob(m.seed, m.shooter)
end

local function fire(m)
    local b = {x = m.x + 6 + cos(m.dir * RAD) * 18, y = m.y + 6 - sin(m.dir * RAD) * 18, speed = 4}
    setDirection(b, m.dir)
    bullets[#bullets + 1] = b
    bulletsMade = bulletsMade + 1
end

local function stepMob(m)
    local want = pointDirection(m.x, m.y, m.tx, m.ty)
    setDirection(m, m.dir + clamp(angleDifference(want, m.dir), -6, 6))
    if m.x < 0 or m.x > W - MOB then
        m.hs = -m.hs
        fromSpeeds(m)
        m.x = clamp(m.x, 0, W - MOB)
    end
    if m.y < 0 or m.y > H - MOB then
        m.vs = -m.vs
        fromSpeeds(m)
        m.y = clamp(m.y, 0, H - MOB)
    end
    wallTests = wallTests + 1
    if meetsWall(m.x + m.hs, m.y + m.vs) then
        setDirection(m, m.dir + 180)
        newTarget(m)
    else
        local dx, dy = m.tx - m.x, m.ty - m.y
        if sqrt(dx * dx + dy * dy) < m.speed then newTarget(m) end
    end
end

-- The mob a bullet hits: of the live mobs it meets, the one made first (the runner's
-- collision events come in the order the mobs were made: taking the first in the grid's order
-- instead spreads the hits over other mobs, which then heal more often).
local function mobHit(b)
    local left, top = round(b.x), round(b.y)
    local right, bottom = left + BULLET - 1, top + BULLET - 1
    local hit = nil
    for cy = floor((top - MOB) / MOB_CELL), floor(bottom / MOB_CELL) do
        for cx = floor((left - MOB) / MOB_CELL), floor(right / MOB_CELL) do
            local cell = mobCells[cellKey(cx, cy)]
            if cell then
                for i = 1, #cell do
                    local m = cell[i]
                    local ml, mt = round(m.x), round(m.y)
                    if left <= ml + MOB - 1 and ml <= right and top <= mt + MOB - 1 and mt <= bottom and
                        (hit == nil or m.serial < hit.serial) then
                        hit = m
                    end
                end
            end
        end
    end
    return hit
end

local function update()
    for i = 1, #mobs do
        local m = mobs[i]
        m.image = m.image + 0.25
        if m.image >= 4 then m.image = m.image - 4 end
    end
    for i = 1, #mobs do
        local m = mobs[i]
        if m.alarm > 0 then
            m.alarm = m.alarm - 1
            if m.alarm == 0 then
                fire(m)
                m.alarm = 30
            end
        end
    end
    control.ticks = control.ticks + 1
    if control.ticks % 60 == 0 then
        for i = 1, #mobs do
            local m = mobs[i]
            if m.hp < 3 then
                m.hp = m.hp + 1
                heals = heals + 1
            end
        end
    end
    for i = 1, #mobs do stepMob(mobs[i]) end
    local kept = 0
    for i = 1, #bullets do
        local b = bullets[i]
        if not (b.x < 0 or b.x > W or b.y < 0 or b.y > H) then
            kept = kept + 1
            bullets[kept] = b
        end
    end
    for i = #bullets, kept + 1, -1 do bullets[i] = nil end
    for i = 1, #mobs do
        local m = mobs[i]
        m.x = m.x + m.hs
        m.y = m.y + m.vs
        local key = mobCellKey(m)
        if key ~= m.cell then
            gridRemove(m)
            gridAdd(m, key)
        end
    end
    for i = 1, #bullets do
        local b = bullets[i]
        b.x = b.x + b.hs
        b.y = b.y + b.vs
    end
    kept = 0
    for i = 1, #bullets do
        local b = bullets[i]
        local m = mobHit(b)
        if m then
            hits = hits + 1
            m.hp = m.hp - 1
            if m.hp <= 0 then killMob(m) end
        else
            kept = kept + 1
            bullets[kept] = b
        end
    end
    for i = #bullets, kept + 1, -1 do bullets[i] = nil end
    if died then
        died = false
        for _, list in ipairs({mobs, drawOrder}) do
            local n = 0
            for i = 1, #list do
                local m = list[i]
                if not m.dead then
                    n = n + 1
                    list[n] = m
                end
            end
            for i = #list, n + 1, -1 do list[i] = nil end
        end
    end
end

local function byY(a, b) return a.y < b.y end

-- The texture page of bench/game/GameScene.cpp: the mob's 4 frames, the bullet, the wall.
local function page()
    local data = love.image.newImageData(128, 32)
    for f = 0, 3 do
        for y = 0, 15 do
            for x = 0, 15 do
                local dx, dy = 2 * x - 15, 2 * y - 15
                if dx * dx + dy * dy <= 256 then
                    data:setPixel(f * 16 + x, y, (64 + x * 12) / 255, (64 + y * 12) / 255, (80 + f * 50) / 255, 1)
                end
            end
        end
    end
    for y = 0, 3 do
        for x = 0, 3 do data:setPixel(64 + x, y, 1, 230 / 255, 60 / 255, 1) end
    end
    for y = 0, 31 do
        for x = 0, 31 do
            local edge = x == 0 or y == 0 or x == 31 or y == 31
            if edge then
                data:setPixel(96 + x, y, 60 / 255, 60 / 255, 70 / 255, 1)
            else
                data:setPixel(96 + x, y, 120 / 255, 120 / 255, 130 / 255, 1)
            end
        end
    end
    local image = love.graphics.newImage(data)
    image:setFilter("nearest", "nearest")
    return image
end

local function median(list)
    local sorted = {}
    for i = 1, #list do sorted[i] = list[i] end
    table.sort(sorted)
    local n = #sorted
    if n % 2 == 1 then return sorted[(n + 1) / 2] end
    return (sorted[n / 2] + sorted[n / 2 + 1]) / 2
end

function love.run()
    local args = arg
    local first = 1
    -- love passes the game folder first.
    while args[first] ~= nil and tonumber(args[first]) == nil do first = first + 1 end
    local count = tonumber(args[first]) or 1000
    local warmup = tonumber(args[first + 1]) or 30
    local frames = tonumber(args[first + 2]) or 120
    local mode = args[first + 3] or "batch"
    local result = args[first + 4] or "love-result.txt"
    if mode ~= "batch" and mode ~= "each" then error("MODE is batch or each, not " .. mode) end

    local image = page()
    local quads = {}
    for f = 0, 3 do quads[f + 1] = love.graphics.newQuad(f * 16, 0, 16, 16, 128, 32) end
    local bulletQuad = love.graphics.newQuad(64, 0, 4, 4, 128, 32)
    local wallQuad = love.graphics.newQuad(96, 0, 32, 32, 128, 32)

    for _ = 1, 200 do
        local x = rand(control, W - WALL)
        local y = rand(control, H - WALL)
        addWall(x, y)
    end
    for i = 0, count - 1 do
        local seed = rand(control, 16777216)
        newMob(seed, i % 100 == 0)
    end

    local wallBatch = love.graphics.newSpriteBatch(image, #walls, "static")
    for i = 1, #walls do wallBatch:add(wallQuad, walls[i].x, walls[i].y) end
    local mobBatch = love.graphics.newSpriteBatch(image, count, "stream")

    -- The room colour 0x402010 in script order: red 0x10, green 0x20, blue 0x40.
    local r, g, b = 0x10 / 255, 0x20 / 255, 0x40 / 255
    local getTime = love.timer.getTime
    local frameTimes, stepTimes, updateTimes, sortTimes = {}, {}, {}, {}
    local total = warmup + frames
    local last = 0
    return function()
        for frame = 1, total + 1 do
            local now = getTime()
            if frame > warmup + 1 then frameTimes[#frameTimes + 1] = now - last end
            last = now
            if frame == total + 1 then break end
            love.event.pump()
            for name in love.event.poll() do
                if name == "quit" then return 0 end
            end
            update()
            local updated = getTime()
            table.sort(drawOrder, byY)
            local sorted = getTime()
            if frame > warmup then
                updateTimes[#updateTimes + 1] = updated - now
                sortTimes[#sortTimes + 1] = sorted - updated
                stepTimes[#stepTimes + 1] = sorted - now
            end

            love.graphics.origin()
            love.graphics.clear(r, g, b, 1)
            if mode == "batch" then
                love.graphics.draw(wallBatch)
                mobBatch:clear()
                for i = 1, #drawOrder do
                    local m = drawOrder[i]
                    mobBatch:add(quads[floor(m.image) + 1], m.x, m.y)
                end
                love.graphics.draw(mobBatch)
            else
                for i = 1, #walls do love.graphics.draw(image, wallQuad, walls[i].x, walls[i].y) end
                for i = 1, #drawOrder do
                    local m = drawOrder[i]
                    love.graphics.draw(image, quads[floor(m.image) + 1], m.x, m.y)
                end
            end
            for i = 1, #bullets do love.graphics.draw(image, bulletQuad, bullets[i].x, bullets[i].y) end
            love.graphics.print("hits " .. hits .. "  kills " .. kills .. "  shooters " .. #shooters, 8, 8)
            love.graphics.present()
        end
        local us = function(list) return floor(median(list) * 1e6 + 0.5) end
        local f = io.open(result, "w")
        f:write(string.format(
            "frames %d frame_us %d step_us %d update_us %d sort_us %d hits %d bullets %d wall_tests %d heals %d kills %d mobs %d\n",
            #frameTimes, us(frameTimes), us(stepTimes), us(updateTimes), us(sortTimes), hits, bulletsMade, wallTests,
            heals, kills, #mobs))
        f:close()
        return 0
    end
end
