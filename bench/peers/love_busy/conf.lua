-- The same window as the game's: 450 x 975, vsync off for measuring.
function love.conf(t)
    t.window.title = "love_busy"
    t.window.width = 450
    t.window.height = 975
    t.window.vsync = 0
end
