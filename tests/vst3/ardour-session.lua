-- A real host session around the module: Ardour's Lua session tool with its dummy audio backend
-- playing a sine into a track that carries Cindermill. Checks that the host finds and inserts the
-- plug-in, that the reported latency is 512, that a parameter change reaches the audio, that automation
-- of Mix plays back (down to the dry signal), and that the settings and the automation come back after the
-- session is saved, closed and loaded again.
-- Arguments: <session folder>. Prints "session check passed" at the end; any failure raises an error.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-session.lua <session folder>")
local name = "cindermill-check"
local check, near = ardour.start("session check", "Sine Wave"), ardour.near

local track, plugin = ardour.new_session_with_plugin(folder, name, ARDOUR.PluginType.VST3)
check(plugin:signal_latency() == 512, "latency is " .. tostring(plugin:signal_latency()))

-- The host's parameter indexes: 0 host bypass, 1 In Gain, 2 Out Gain, 3 Saturation, 4 Bypass, 5 Mode,
-- 6 Mix, 7 Auto Gain.
local dry = ardour.peak_after_settling(track)
check(dry > -60, "no signal through the plug-in: " .. dry .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 2, -12.0)
local quieter = ardour.peak_after_settling(track)
check(near(dry - quieter, 12.0, 1.0), "Out Gain -12 dB changed the level by " .. (dry - quieter) .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 3, 80.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 5, 2.0)
local saturated = ardour.peak_after_settling(track)
check(saturated > -60 and saturated < 0, "saturated level " .. saturated .. " dB")

-- Mix automated from 100 % down to 0 %: at 0 % the dry signal is heard (the mode's tone and the -12 dB no
-- longer count).
ardour.play_mix_automation(plugin, 6)
local mixed_dry = ardour.peak_after_settling(track)
check(mixed_dry > quieter + 6.0 and near(mixed_dry, dry, 4.0),
    "Mix at 0 % gave " .. mixed_dry .. " dB, with the effect at its defaults " .. dry .. " dB")
ardour.stop()

ardour.save_and_reload(folder, name)
local restored = ardour.plugin_of("Check")
ardour.check_parameters(restored, {[1] = 0.0, [2] = -12.0, [3] = 80.0, [4] = 0.0, [5] = 2.0}, 1e-3)
ardour.check_mix_automation_restored(restored, 6)
ardour.finish()
