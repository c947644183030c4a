-- The factory presets as a host finds them: Ardour's Lua session tool lists the VST 3 presets of
-- Cindermill from the user's preset folder (~/.vst3/presets/Marrowline/Cindermill, where the install
-- puts them) and loads one into an inserted instance, whose parameters then hold the preset's values;
-- the preset bank's programs are listed by name, and the host bypass has a title of its own.
-- Arguments: <session folder>. Prints "preset check passed" at the end; any failure raises an error.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-presets.lua <session folder>")
local check = ardour.start("preset check", "Sine Wave")
ardour.create_session(folder, "cindermill-presets")
local track = ardour.new_track("Check", 2)
local processor = ardour.insert(track, ardour.new_plugin(ARDOUR.PluginType.VST3))

local info = ARDOUR.LuaAPI.new_plugin_info(ardour.vst3_name, ARDOUR.PluginType.VST3)
local found = 0
for preset in info:get_presets(true):iter() do
    check(preset.uri:find(ardour.class_id, 1, true) ~= nil, "a preset of another class: " .. preset.uri)
    found = found + 1
end
check(found == 20, "the host lists " .. found .. " user presets, not the twenty factory presets")

local plugin = processor:to_insert():plugin(0)
-- The host lists the preset bank's programs by their names, not the program-change parameter's values.
for _, value in ipairs({"0.0000", "0.0500", "1.0000"}) do
    check(plugin:preset_by_label(value) == nil, "the host lists a program named " .. value)
end
local bank = plugin:preset_by_label("-")
check(bank ~= nil and bank.uri:find("VST3-P:", 1, true) == 1, "the bank's first program \"-\" is not listed")
-- The host bypass and the effect's own bypass have titles of their own.
check(plugin:parameter_label(0) == "Host Bypass", "parameter 0 is " .. plugin:parameter_label(0))
check(plugin:parameter_label(4) == "Bypass", "parameter 4 is " .. plugin:parameter_label(4))
local record = plugin:preset_by_label("Air Driven")
check(record ~= nil, "no preset \"Air Driven\"")
check(plugin:load_preset(record), "the host cannot load \"Air Driven\"")
-- The host's parameter indexes: 0 host bypass, 1 In Gain, 2 Out Gain, 3 Saturation, 4 Bypass, 5 Mode,
-- 6 Mix, 7 Auto Gain.
local expected = { [1] = 2.0, [2] = 0.0, [3] = 55.0, [4] = 0.0, [5] = 2.0, [6] = 100.0, [7] = 1.0 }
ardour.check_parameters(processor, expected, 1e-4)
ardour.finish()
