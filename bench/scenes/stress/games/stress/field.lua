-- FIELD: 256 x 256 tiles on three layers. FAR (z 1, parallax 50) covers every cell with
-- one of two opaque grounds; GROUND (z 0) holds partly transparent tiles on half of the
-- cells, in all six orientations; FRONT (z -1) holds a translucent tile on one cell in
-- ten, in front of the walkers. The layout is a fixed function of the cell.
local size = 256
local names = {'T FAR0', 'T FAR1', 'T MID0', 'T MID1', 'T MID2', 'T FRONT'}
local lists = {}
for _, name in ipairs(names) do lists[name] = {} end
local turns = {'', ',VF', ',HF', ',QR', ',HR', ',TQR'}

local function place(name, x, y, z, turn)
    local list = lists[name]
    list[#list + 1] = '(' .. x .. ',' .. y .. ',' .. z .. turn .. ')'
end

for y = 0, size - 1 do
    for x = 0, size - 1 do
        local h = (x * 7919 + y * 104729 + x * y * 31) % 1000
        place('T FAR' .. (x + y) % 2, x, y, 1, '')
        if h < 500 then place('T MID' .. h % 3, x, y, 0, turns[h % 6 + 1]) end
        if h % 10 == 7 then place('T FRONT', x, y, -1, '') end
    end
end

local tiles = {}
for _, name in ipairs(names) do tiles[name] = table.concat(lists[name], ' ') end
CreateElement('FIELD', 'MAP OBJECT', {
    DIMENSIONS = '(256x256)',
    BACKGROUND_COLOR = 'BLACK',
    CANVAS = {
        TILES = tiles,
        LAYERS = {
            FAR = {Z = '1', PARALLAX_SPEED = '50'},
            GROUND = {Z = '0'},
            FRONT = {Z = '-1'},
        },
    },
})
