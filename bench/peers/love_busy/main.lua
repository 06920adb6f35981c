-- LÖVE 11 peer of bench/frame: the same busy screen (layout written by bench_frame), an empty
-- present loop, or one frame for start-up timing.
--   love bench/peers/love_busy busy|empty LAYOUT FRAMES
--   love bench/peers/love_busy startup
local mode, layoutPath, frames
local kinds, items, labels, font, pool = {}, {}, {}, nil, {}

-- Files outside the game folder are read with io and handed to LÖVE as file data.
local function fileData(path)
    local f = assert(io.open(path, "rb"))
    local bytes = f:read("*a")
    f:close()
    return love.filesystem.newFileData(bytes, path:match("[^/]+$"))
end

-- A measurement must never sit on LÖVE's error screen.
function love.errorhandler(msg)
    io.stderr:write(tostring(msg) .. "\n")
    os.exit(1)
end

local function load(args)
    mode = args[1] or "startup"
    layoutPath = args[2]
    frames = tonumber(args[3] or "600")
    if mode ~= "busy" then return end
    for line in io.lines(layoutPath) do
        local w = {}
        for token in line:gmatch("%S+") do w[#w + 1] = token end
        if w[1] == "S" then
            local img = love.graphics.newImage(love.image.newImageData(fileData(w[2])))
            kinds[#kinds + 1] = {img = img, ox = img:getWidth() / 2, oy = img:getHeight() / 2,
                                 sx = tonumber(w[3]) / img:getWidth(), sy = tonumber(w[4]) / img:getHeight()}
        elseif w[1] == "I" then
            items[#items + 1] = {kind = tonumber(w[2]), x = tonumber(w[3]), y = tonumber(w[4]),
                                 angle = math.rad(tonumber(w[5])), speed = math.rad(tonumber(w[6])),
                                 phase = tonumber(w[7]), sway = tonumber(w[8]),
                                 r = tonumber(w[9]), g = tonumber(w[10]), b = tonumber(w[11])}
        elseif w[1] == "L" then
            labels[#labels + 1] = {x = tonumber(w[2]), y = tonumber(w[3])}
        elseif w[1] == "F" then
            font = love.graphics.newFont(love.font.newRasterizer(fileData(w[2]), tonumber(w[3])))
        elseif w[1] == "A" then
            local source = love.audio.newSource(love.sound.newSoundData(fileData(w[2])), "static")
            for i = 1, 64 do pool[i] = source:clone() end
        end
    end
end

local function draw(f)
    love.graphics.clear(123 / 255, 92 / 255, 250 / 255)
    if mode ~= "busy" then return end
    local t = f / 60
    for _, it in ipairs(items) do
        local k = kinds[it.kind]
        love.graphics.setColor(it.r, it.g, it.b, 1)
        love.graphics.draw(k.img, it.x + it.sway * math.sin(t * 2 + it.phase), it.y,
                           it.angle + it.speed * t, k.sx, k.sy, k.ox, k.oy)
    end
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setFont(font)
    for i, l in ipairs(labels) do
        love.graphics.print("Score " .. tostring(f * 7 + i - 1), l.x, l.y)
    end
    for s = 1, 20 do
        local src = pool[((f * 20 + s) % #pool) + 1]
        if src then
            src:stop()
            src:setVolume(0.2)
            src:play()
        end
    end
end

function love.run()
    load(love.arg.parseGameArguments(arg))
    local warmup, f, times = 60, 0, {}
    local renderer = love.graphics.getRendererInfo() .. " " .. select(4, love.graphics.getRendererInfo())
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then return 0 end
        end
        local t0 = love.timer.getTime()
        love.graphics.origin()
        draw(f)
        local stats = love.graphics.getStats()
        love.graphics.present()
        if mode == "startup" then
            print("first frame presented")
            io.stdout:flush()
            return 0
        end
        if f >= warmup then times[#times + 1] = (love.timer.getTime() - t0) * 1000 end
        f = f + 1
        if f >= warmup + frames then
            local sum = 0
            for _, v in ipairs(times) do sum = sum + v end
            print(string.format('{"mean_ms":%.4f,"frames":%d,"renderer":"%s","draws":%d}',
                                sum / #times, #times, renderer, stats.drawcalls))
            io.stdout:flush()
            return 0
        end
    end
end
