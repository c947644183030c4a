-- A session of the 1.0 era opened with this build: Ardour loads both plug-ins from the state and the
-- parameter values it saved for release 1.0.3, and each comes back at Saturation 40 % in mode C with the
-- parameters added since at their defaults (Mix 100 %, Auto Gain off, Oversampling 4x, Latency Fixed),
-- its latency still 512, and audio playing through it.
-- Arguments: <session folder>. Prints "release session check passed" at the end; any failure raises an
-- error.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-release-session.lua <session folder>")
local check = ardour.start("release session check", "Sine Wave")
check(load_session(folder, "cindermill-1.0") ~= nil, "cannot load the session of 1.0.3")

-- The host's parameter indexes. VST 3: 0 host bypass, 1 In Gain, 2 Out Gain, 3 Saturation, 4 Bypass,
-- 5 Mode, 6 Mix, 7 Auto Gain, 8 Oversampling, 9 Latency. LV2, the control ports in port order: 0 In Gain,
-- 1 Out Gain, 2 Saturation, 3 Bypass, 4 Mode, 5 Enabled, 6 the latency output, then those added in 1.1:
-- 7 Mix, 8 Auto Gain, 9 Oversampling, 10 Latency.
local expected = {
    ["VST3 of 1.0"] = {[3] = 40.0, [5] = 2.0, [6] = 100.0, [7] = 0.0, [8] = 1.0, [9] = 0.0},
    ["LV2 of 1.0"] = {[2] = 40.0, [4] = 2.0, [7] = 100.0, [8] = 0.0, [9] = 1.0, [10] = 0.0},
}
local found = 0
for route in Session:get_routes():iter() do
    local values = expected[route:name()]
    if values ~= nil then
        found = found + 1
        local plugin = route:nth_plugin(0)
        check(not plugin:isnil(), route:name() .. ": the plug-in is missing")
        check(plugin:signal_latency() == 512, route:name() .. ": latency " .. tostring(plugin:signal_latency()))
        ardour.check_parameters(plugin, values, 1e-3, route:name() .. ": ")
        ardour.monitor_input(route:to_track())
    end
end
check(found == 2, found .. " of the two tracks found")
ARDOUR.LuaAPI.usleep(2000000)
for route in Session:get_routes():iter() do
    if expected[route:name()] ~= nil then
        local level = route:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
        check(level > -60, route:name() .. ": no signal through the plug-in (" .. level .. " dB)")
    end
end
ardour.finish()
