-- The script-API fuzzer's driver, run by every stage of the fixture tree (see
-- scripts/api-fuzz.py). Each frame it makes a number of random calls: global functions,
-- field reads and writes, methods and metamethods of every element it has met, with random
-- arguments. Every call runs under pcall: a Lua error is the expected outcome of most of
-- them. A fatal report ends the engine, and with it the batch.
--
-- Its state lives on the string metatable, the one table every game's environment shares,
-- so elements met in one game are used again after that game has closed (stale handles,
-- actors of a closed game).
local surface, seed, callsPerFrame = ...
-- The calls may hand out the globals table itself (getfenv): everything the driver uses is
-- a local, and the globals table never enters the pool.
local _G, pairs, ipairs, pcall, select, type, unpack, print = _G, pairs, ipairs, pcall, select,
    type, unpack, print
local getmetatable, setmetatable, collectgarbage, tostring = getmetatable, setmetatable,
    collectgarbage, tostring
local math, table, string, EType = math, table, string, EType
local shared = getmetatable('')
if not shared.qmFuzz then
    math.randomseed(seed)
    shared.qmFuzz = {pool = {}, types = setmetatable({}, {__mode = 'k'}), calls = 0, keys = {}}
end
local state = shared.qmFuzz
local pool, types, keys = state.pool, state.types, state.keys
local kPoolSize = 64

-- A C++ exception that escapes into Lua arrives as an error whose text is the exception's
-- (or LuaJIT's "C++ exception"), never as an engine or Lua message: the runner fails the
-- batch on the line printed here.
local kForeignMarks = {'C++ exception', 'std::', 'basic_string', 'bad_alloc', '_M_'}

local function inspect(ok, ...)
    local message = (...)
    if not ok and type(message) == 'string' then
        for _, mark in ipairs(kForeignMarks) do
            if string.find(message, mark, 1, true) then
                print('foreign exception: ' .. message)
                break
            end
        end
    end
    return ok, ...
end

-- Every call of the driver: pcall, with the error looked at.
local function try(f, ...)
    return inspect(pcall(f, ...))
end

-- Globals that end a run or whose misuse is fatal: called rarely, and mostly with good names.
local kRare = {LaunchGame = true, LaunchMenu = true, LaunchStage = true, CloseAll = true,
               CloseSelf = true, CloseUntil = true, EType = true, CreateElement = true,
               SearchObjects = true, CreatePlayer = true}
local kGoodNames = {LaunchGame = {'G', 'H'}, LaunchMenu = {'MAIN_MENU', 'PAUSE_MENU'},
                    LaunchStage = {'FIELD'}, CloseUntil = {'MAIN_MENU'}}

local kStrings = {'', 'A', 'x', 'G', 'H', 'FIELD', 'HERO', 'H1', 'MAIN_MENU', 'PAUSE_MENU',
    'DEFAULT_CAMERA', 'BASE', '(1,2)', '((0,0),(4,4))', '3 TILES', '-INF', 'INF', '(255,0,0)',
    'ON_GROUND', 'LEFT', 'ESCAPE', 'GB_A', 'ACTOR OBJECT', 'MENU OBJECT', 'CAMERA OBJECT',
    'TRUE', '1', '-1', 'nan', '\0', '../x', 'a/b', string.rep('w', 300), 'type', '__index'}
local kNumbers = {0, 1, -1, 2, 3, 7, 16, 255, 256, 65535, 2^31 - 1, -2^31, 2^31, 2^53, -2^63,
                  0.5, -0.5, 1e308, -1e308, 1/0, -1/0, 0/0}

local randomValue

local function pick(list)
    return list[math.random(#list)]
end

-- Keys met so far: every name the surface lists, the strings above and what pairs hands out.
local known = {}
local function learnKey(key)
    if (type(key) == 'string' or type(key) == 'number') and not known[key] and #keys < 512 then
        known[key] = true
        keys[#keys + 1] = key
    end
end
for _, key in ipairs(keys) do known[key] = true end
for _, description in pairs(surface) do
    for _, list in ipairs({description.fields, description.mask, description.methods}) do
        for _, key in ipairs(list) do learnKey(key) end
    end
end
for _, key in ipairs(kStrings) do learnKey(key) end

local function randomKey()
    return math.random(4) == 1 and randomValue() or pick(keys)
end

local function remember(value)
    local kind = type(value)
    if (kind ~= 'userdata' and kind ~= 'table') or value == _G then return end
    if #pool < kPoolSize then
        pool[#pool + 1] = value
    else
        pool[math.random(kPoolSize)] = value
    end
    if kind == 'userdata' and types[value] == nil then
        local ok, name = try(EType, value)
        types[value] = ok and type(name) == 'string' and name or false
    end
end

local function randomTable(depth)
    local t = {}
    for _ = 1, math.random(0, 4) do
        if math.random(2) == 1 then
            t[#t + 1] = randomValue(depth + 1)
        else
            t[pick(kStrings)] = randomValue(depth + 1)
        end
    end
    if math.random(20) == 1 then t.self = t end
    return t
end

function randomValue(depth)
    depth = depth or 0
    local r = math.random(depth > 2 and 6 or 9)
    if r == 1 then return nil
    elseif r == 2 then return pick(kNumbers)
    elseif r == 3 then return math.random(-100, 100)
    elseif r == 4 then return pick(kStrings)
    elseif r == 5 then return math.random(2) == 1
    elseif r == 6 then return #pool > 0 and pick(pool) or nil
    elseif r == 7 then return randomTable(depth)
    elseif r == 8 then return function(...) return ... end
    else return #pool > 0 and pick(pool) or pick(kStrings) end
end

local function randomArguments()
    local args = {}
    local n = math.random(0, 5)
    for i = 1, n do args[i] = randomValue() end
    return args, n
end

local function keep(ok, ...)
    if ok then
        for i = 1, select('#', ...) do remember((select(i, ...))) end
    end
end

-- setfenv could take the driver's own globals away; that would test the driver, not the engine.
local kSkipped = {setfenv = true, fuzz = true}

local function globalFunctions()
    local names = {}
    for name, value in pairs(_G) do
        if type(value) == 'function' and not kSkipped[name] then names[#names + 1] = name end
    end
    table.sort(names)
    return names
end

local function callGlobal(names)
    local name = pick(names)
    if kRare[name] and math.random(50) > 1 then return end
    local args, n = randomArguments()
    if kGoodNames[name] and math.random(4) > 1 then args[1] = pick(kGoodNames[name]) end
    keep(try(_G[name], unpack(args, 1, n)))
end

local function useElement()
    local element = pick(pool)
    local description = type(element) == 'userdata' and types[element] and surface[types[element]]
    local fields = description and description.fields or {}
    local methods = description and description.methods or {}
    local mask = description and description.mask or {}
    local r = math.random(9)
    if r <= 2 then
        local key = (#fields > 0 and math.random(3) > 1) and pick(fields) or randomKey()
        keep(try(function() return element[key] end))
    elseif r <= 4 then
        local key = (#mask > 0 and math.random(3) > 1) and pick(mask) or randomKey()
        local value = randomValue()
        try(function() element[key] = value end)
    elseif r <= 6 and #methods > 0 then
        local args, n = randomArguments()
        local target = math.random(5) == 1 and randomValue() or element
        local ok, method = try(function() return element[pick(methods)] end)
        if ok and type(method) == 'function' then keep(try(method, target, unpack(args, 1, n))) end
    elseif r == 7 then
        keep(try(function() return #element end))
        try(function() return element == pick(pool) end)
        try(tostring, element)
    elseif r == 8 then
        try(function()
            local steps = 0
            for k, v in pairs(element) do
                learnKey(k)
                remember(v)
                steps = steps + 1
                if steps > 20 then break end
            end
            for i, v in ipairs(element) do
                remember(v)
                if i > 20 then break end
            end
        end)
    else
        try(EType, element)
    end
end

local function step(self)
    remember(self)
    remember(_G.ActiveGame)
    for _, name in ipairs({'Window', 'Storage'}) do remember(_G[name]) end
    local names = globalFunctions()
    for _ = 1, callsPerFrame do
        state.calls = state.calls + 1
        if #pool > 0 and math.random(3) > 1 then useElement() else callGlobal(names) end
        if state.calls % 100 == 0 then
            print('calls ' .. state.calls)
            collectgarbage()
        end
    end
end

return step
