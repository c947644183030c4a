-- The installed package as a host finds it: Ardour's Lua session tool, with no plug-in path of ours in
-- its environment, lists Cindermill as VST 3 from /usr/lib/vst3 and as LV2 (the plug-in in
-- /usr/lib/lv2), lists the twenty factory presets from /usr/share/vst3/presets (as factory presets) and
-- loads two of them into an inserted instance, whose parameters then change; the LV2 plug-in is inserted
-- too and lists the same presets from its bundle.
-- Arguments: <session folder> <preset name>... Prints "system check passed" at the end; any failure raises an error.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-system.lua <session folder> <preset name>...")
local check = ardour.start("system check", "Sine Wave")
ardour.create_session(folder, "cindermill-system")

local found = {}
local kinds = { [ARDOUR.PluginType.VST3] = "VST 3", [ARDOUR.PluginType.LV2] = "LV2" }
for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.name == "Cindermill" then
        found[info.type] = info
        print("found " .. (kinds[info.type] or "other") .. " " .. info.path .. " " .. info.unique_id)
    end
end
local vst3 = found[ARDOUR.PluginType.VST3]
check(vst3 ~= nil, "no VST 3 plug-in \"Cindermill\" listed")
check(vst3.path:find("^/usr/lib/vst3/Cindermill.vst3") ~= nil, "the VST 3 plug-in is listed from " .. vst3.path)
local lv2 = found[ARDOUR.PluginType.LV2]
check(lv2 ~= nil, "no LV2 plug-in \"Cindermill\" listed")

local track = ardour.new_track("Check", 2)
local processor = ardour.insert(track, ardour.new_plugin(ARDOUR.PluginType.VST3), 0, "the VST 3 plug-in")
local plugin = processor:to_insert():plugin(0)

-- Each preset named on the command line is listed by the instance as a preset file of this class that
-- is not the user's (those stay in ~/.vst3/presets, empty here) and not one of the module's programs.
local presets = 0
for i = 2, #arg do
    local record = plugin:preset_by_label(arg[i])
    check(record ~= nil, "the host does not list the preset \"" .. arg[i] .. "\"")
    check(record.uri:find(ardour.class_id, 1, true) ~= nil, "a preset of another class: " .. record.uri)
    check(not record.user, "\"" .. arg[i] .. "\" is listed as the user's")
    check(record.uri:find("^VST3%-P:") == nil, "\"" .. arg[i] .. "\" is listed as a program of the module")
    presets = presets + 1
end
check(presets == 20, "the test names " .. presets .. " presets, not the twenty factory presets")
-- Each preset is loaded by name; two different presets leave different settings behind.
local function settings(label)
    local record = plugin:preset_by_label(label)
    check(record ~= nil, "no preset \"" .. label .. "\"")
    check(plugin:load_preset(record), "the host cannot load \"" .. label .. "\"")
    local values = {}
    for index = 1, 5 do
        values[index] = ARDOUR.LuaAPI.get_processor_param(processor, index)
    end
    return values
end
local plain = settings("Default")
local driven = settings("Air Driven")
local differ = false
for index = 1, 5 do
    differ = differ or math.abs(plain[index] - driven[index]) > 1e-4
end
check(differ, "\"Air Driven\" leaves the settings of \"Default\"")

local lv2processor = ardour.new_plugin(ARDOUR.PluginType.LV2, lv2.unique_id)
ardour.insert(track, lv2processor, 1, "the LV2 plug-in")
-- The LV2 bundle carries the same presets in its own data.
local lv2plugin = lv2processor:to_insert():plugin(0)
for i = 2, #arg do
    check(lv2plugin:preset_by_label(arg[i]) ~= nil, "the LV2 plug-in has no preset \"" .. arg[i] .. "\"")
end
ardour.finish()
