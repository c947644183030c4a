-- A real host session around the module: Ardour's Lua session tool with its dummy audio backend
-- playing a sine into a track that carries Cindermill. Checks that the host finds and inserts the
-- plug-in, that the reported latency is 512, that a parameter change reaches the audio, that automation
-- of Mix plays back (down to the dry signal), and that the settings and the automation come back after the
-- session is saved, closed and loaded again.
-- Arguments: <session folder>. Prints "session check passed" at the end; any failure raises an error.
local folder = assert(arg[1], "usage: ardour-session.lua <session folder>")
local name = "cindermill-check"

local function check(condition, message)
    if not condition then
        error("session check failed: " .. message)
    end
end

local function near(a, b, tolerance)
    return math.abs(a - b) <= tolerance
end

ARDOUR.config():set_hide_dummy_backend(false)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
check(backend ~= nil, "no dummy backend")
backend:set_device_name("Sine Wave")
check(create_session(folder, name, 48000) ~= nil, "cannot create a session")

local track = Session:new_audio_track(1, 2, nil, 1, "Check", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false):front()
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Cindermill", ARDOUR.PluginType.VST3, "")
check(not plugin:isnil(), "the host does not find Cindermill")
check(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the host cannot insert Cindermill")
check(plugin:signal_latency() == 512, "latency is " .. tostring(plugin:signal_latency()))

-- The host's parameter indexes: 0 host bypass, 1 In Gain, 2 Out Gain, 3 Saturation, 4 Bypass, 5 Mode,
-- 6 Mix, 7 Auto Gain.
-- The meter falls back slowly after a drop, and a loaded machine may run the engine late: read it until
-- two readings half a second apart agree (at most 15 s).
local function peak_after_settling()
    local last = nil
    for _ = 1, 30 do
        ARDOUR.LuaAPI.usleep(500000)
        local level = track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
        if last ~= nil and math.abs(level - last) < 0.05 then
            return level
        end
        last = level
    end
    return last
end
local dry = peak_after_settling()
check(dry > -60, "no signal through the plug-in: " .. dry .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 2, -12.0)
local quieter = peak_after_settling()
check(near(dry - quieter, 12.0, 1.0), "Out Gain -12 dB changed the level by " .. (dry - quieter) .. " dB")
ARDOUR.LuaAPI.set_processor_param(plugin, 3, 80.0)
ARDOUR.LuaAPI.set_processor_param(plugin, 5, 2.0)
local saturated = peak_after_settling()
check(saturated > -60 and saturated < 0, "saturated level " .. saturated .. " dB")

-- Mix automated from 100 % down to 0 % over the second second: played back, the parameter follows the
-- line, and at 0 % the dry signal is heard (the mode's tone and the -12 dB no longer count).
local al, cl, descriptor = ARDOUR.LuaAPI.plugin_automation(plugin, 6)
check(not al:isnil() and descriptor.upper == 100.0, "no automation for Mix")
local second = Temporal.timecnt_t(Session:nominal_sample_rate())
cl:add(Temporal.timepos_t(0), 100.0, false, false)
cl:add(Temporal.timepos_t(0) + second:scale(Temporal.ratio(1, 1)), 100.0, false, false)
cl:add(Temporal.timepos_t(0) + second:scale(Temporal.ratio(2, 1)), 0.0, false, false)
local insert = plugin:to_insert()
local mix_control = plugin:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, insert:plugin(0):nth_parameter(6, true)), false)
check(not mix_control:isnil(), "no control for Mix")
mix_control:set_automation_state(ARDOUR.AutoState.Play)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local between = false
for _ = 1, 60 do
    ARDOUR.LuaAPI.usleep(200000)
    local mix = ARDOUR.LuaAPI.get_processor_param(plugin, 6, true)
    between = between or (mix > 1.0 and mix < 99.0)
    if Session:transport_sample() > 3 * Session:nominal_sample_rate() then
        break
    end
end
check(between, "Mix never played a value between its points")
check(near(ARDOUR.LuaAPI.get_processor_param(plugin, 6, true), 0.0, 1e-3), "Mix did not reach 0 %")
local mixed_dry = peak_after_settling()
check(mixed_dry > quieter + 6.0 and near(mixed_dry, dry, 4.0),
    "Mix at 0 % gave " .. mixed_dry .. " dB, with the effect at its defaults " .. dry .. " dB")
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)

Session:save_state("", false, false, false, false, false)
close_session()
check(load_session(folder, name) ~= nil, "cannot load the saved session")
local expected = {[1] = 0.0, [2] = -12.0, [3] = 80.0, [4] = 0.0, [5] = 2.0}
local restored = nil
for route in Session:get_routes():iter() do
    if route:name() == "Check" then
        restored = route:nth_plugin(0)
    end
end
check(restored ~= nil and not restored:isnil(), "the plug-in is missing after loading")
for index, value in pairs(expected) do
    local actual = ARDOUR.LuaAPI.get_processor_param(restored, index, true)
    check(near(actual, value, 1e-3), "parameter " .. index .. " is " .. actual .. ", expected " .. value)
end
-- The Mix automation came back with the session.
local restored_list = ARDOUR.LuaAPI.plugin_automation(restored, 6)
check(not restored_list:isnil() and restored_list:size() >= 3,
    "the Mix automation is missing after loading (" .. (restored_list:isnil() and 0 or restored_list:size()) .. " points)")
close_session()
print("session check passed")
