-- Makes a session for Ardour's graphical interface to open with Cindermill's editor showing: one track
-- with Cindermill (VST 3 or LV2) inserted, its parameters set by name, and the plug-in's window marked as
-- open, as the interface itself saves a session whose plug-in window was left open.
-- Run by Ardour's Lua session tool with the dummy audio backend on the device the interface is then started
-- on (a session made on another device would open with a question about it): "Silence", or "Sine Wave",
-- whose sine the track then hears through the plug-in (its input is monitored).
-- Arguments: <session folder> <vst3|lv2> <Silence|Sine Wave> [<parameter title>=<plain value>]...
-- Prints "session made" at the end; any failure raises an error ("making the session failed: ...").
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local usage = "usage: ardour-gui-session.lua <session folder> <vst3|lv2> <Silence|Sine Wave> [Title=value]..."
local folder = assert(arg[1], usage)
local format = assert(arg[2], usage)
local device = assert(arg[3], usage)
local name = "cindermill-gui"
local formats = {vst3 = ARDOUR.PluginType.VST3, lv2 = ARDOUR.PluginType.LV2}

local check = ardour.start("making the session", device)
check(device == "Silence" or device == "Sine Wave", "the device is Silence or Sine Wave, not " .. device)
check(formats[format] ~= nil, "the format is vst3 or lv2, not " .. format)
ardour.create_session(folder, name)

local track = ardour.new_track("Cindermill", 2)
if device == "Sine Wave" then
    -- The control takes the value in the next process cycle: wait for it (at most 5 s), so it is saved.
    ardour.monitor_input(track)
    local monitoring = track:monitoring_control()
    for _ = 1, 50 do
        if monitoring:get_value() == ARDOUR.MonitorChoice.MonitorInput then
            break
        end
        ARDOUR.LuaAPI.usleep(100000)
    end
    check(monitoring:get_value() == ARDOUR.MonitorChoice.MonitorInput, "the track does not monitor its input")
end
local plugin = ardour.insert(track, ardour.new_plugin(formats[format]))

-- Parameters by their titles: the host's indexes differ between the formats (VST 3 lists the host bypass
-- first, LV2 the ports in order).
local instance = plugin:to_insert():plugin(0)
for index = 4, #arg do
    local title, value = string.match(arg[index], "^(.-)=(.+)$")
    check(title ~= nil and tonumber(value) ~= nil, "a setting is Title=number, not " .. arg[index])
    local found = false
    for which = 0, instance:parameter_count() - 1 do
        if not found and instance:parameter_label(instance:nth_parameter(which, true)) == title then
            ARDOUR.LuaAPI.set_processor_param(plugin, which, tonumber(value))
            found = true
        end
    end
    check(found, "no parameter \"" .. title .. "\"")
end

local route_id = track:to_stateful():id():to_s()
local plugin_id = plugin:to_stateful():id():to_s()
Session:save_state("", false, false, false, false, false)
close_session()

-- The interface keeps its windows' state in the session's "UI" node; a plug-in window is named after the
-- route and the processor, and a visible one opens with the session, at the top-left corner.
local path = folder .. "/" .. name .. ".ardour"
local file = assert(io.open(path, "r"))
local text = file:read("a")
file:close()
check(not string.find(text, "<Extra>", 1, true), "the session already holds interface state")
local window = string.format('<Window name="P-%s-%s" visible="1" x-off="0" y-off="0" x-size="-1" y-size="-1" '
    .. 'custom-ui="1"/>', route_id, plugin_id)
local replaced
text, replaced = string.gsub(text, "</Session>", "  <Extra><UI>" .. window .. "</UI></Extra>\n</Session>")
check(replaced == 1, "the session file has no end")
file = assert(io.open(path, "w"))
file:write(text)
file:close()
print("session made")
