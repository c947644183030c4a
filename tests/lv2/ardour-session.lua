-- A real host session around the LV2 plug-in: Ardour's Lua session tool with its dummy audio backend
-- playing a sine into a track that carries Cindermill. Checks that the host finds and inserts the
-- plug-in, that the reported latency is 512, that the twenty factory presets are listed and one loads,
-- that a parameter change reaches the audio, that automation of Mix plays back (down to the dry signal),
-- and that the settings and the automation come back after the session is saved, closed and loaded again.
-- Arguments: <session folder>. Prints "session check passed" at the end; any failure raises an error.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-session.lua <session folder>")
local name = "cindermill-lv2-check"
local check, near = ardour.start("session check", "Sine Wave"), ardour.near

local track, plugin = ardour.new_session_with_plugin(folder, name, ARDOUR.PluginType.LV2)
check(plugin:signal_latency() == 512, "latency is " .. tostring(plugin:signal_latency()))

-- The host's parameter indexes are the control inputs in port order: 0 In Gain, 1 Out Gain,
-- 2 Saturation, 3 Bypass, 4 Saturation Mode, 5 Enabled (the host bypass).
local lv2 = plugin:to_insert():plugin(0)
local labels = {"In Gain", "Out Gain", "Saturation", "Bypass", "Saturation Mode", "Enabled"}
for index, label in ipairs(labels) do
    local port = lv2:nth_parameter(index - 1, true)
    check(lv2:parameter_label(port) == label, "parameter " .. (index - 1) .. " is " .. lv2:parameter_label(port))
end

local presets = 0
for _ in lv2:get_info():get_presets(false):iter() do
    presets = presets + 1
end
check(presets == 20, presets .. " presets listed, not 20")
local preset = lv2:preset_by_label("Lows Driven")
check(preset ~= nil and preset.valid, "no preset \"Lows Driven\"")
check(lv2:load_preset(preset), "the preset does not load")
ARDOUR.LuaAPI.usleep(200000)
-- 6 is the latency output; the ports added in 1.1 follow it.
ardour.check_parameters(plugin, {[0] = 3.0, [1] = 0.0, [2] = 60.0, [4] = 0.0, [7] = 100.0, [8] = 1.0}, 1e-3,
    "after the preset, ")
ARDOUR.LuaAPI.set_processor_param(plugin, 0, 0.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 1, 0.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 2, 0.0)

local dry = ardour.peak_after_settling(track)
check(dry > -60, "no signal through the plug-in: " .. dry .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 1, -12.0)
local quieter = ardour.peak_after_settling(track)
check(near(dry - quieter, 12.0, 1.0), "Out Gain -12 dB changed the level by " .. (dry - quieter) .. " dB")
-- The host bypass passes the input through (the mode's own tone and the -12 dB no longer count).
ARDOUR.LuaAPI.set_processor_param(plugin, 5, 0.0)
local bypassed = ardour.peak_after_settling(track)
check(bypassed > quieter + 6.0 and near(bypassed, dry, 4.0),
    "the host bypass gave " .. bypassed .. " dB, with the effect " .. dry .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 5, 1.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 2, 80.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 4, 2.0)
local saturated = ardour.peak_after_settling(track)
check(saturated > -60 and saturated < 0, "saturated level " .. saturated .. " dB")

-- Mix automated from 100 % down to 0 % (its port is parameter 7, after the latency output): at 0 % the
-- dry signal is heard.
ardour.play_mix_automation(plugin, 7)
local mixed_dry = ardour.peak_after_settling(track)
check(near(mixed_dry, bypassed, 1.0), "Mix at 0 % gave " .. mixed_dry .. " dB, the host bypass " .. bypassed .. " dB")
ardour.stop()

ardour.save_and_reload(folder, name)
local restored = ardour.plugin_of("Check")
ardour.check_parameters(restored, {[0] = 0.0, [1] = -12.0, [2] = 80.0, [3] = 0.0, [4] = 2.0, [5] = 1.0}, 1e-3)
ardour.check_mix_automation_restored(restored, 7)
ardour.finish()
