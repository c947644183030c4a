-- Shared by the scripts of checks that Ardour's Lua session tool runs around Cindermill (the drivers
-- source tests/support/ardour.sh, which points CINDERMILL_ARDOUR_LUA here). A script loads it with
--
--   local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
--   local check = ardour.start("session check", "Sine Wave")
--
-- and ends with ardour.finish(). Every failed check raises an error "<what> failed: <message>", and a
-- script that gets to the end prints "<what> passed", which the driver looks for.
local ardour = {}

ardour.vst3_name = "Cindermill"
ardour.lv2_uri = "https://marrowline.example/lv2/cindermill"
-- The processor's class id, as preset records of this class carry it.
ardour.class_id = "F2AEE70D00DE4F4E4B72656C31563369"

local what = "check"

function ardour.check(condition, message)
    if not condition then
        error(what .. " failed: " .. message)
    end
end
local check = ardour.check

function ardour.near(a, b, tolerance)
    return math.abs(a - b) <= tolerance
end

-- Names the checks (what a failure and the final line say) and starts the dummy audio backend with the
-- given input device ("Sine Wave", "Engine Pulse", ...). Returns the check function.
function ardour.start(name, device)
    what = name
    ARDOUR.config():set_hide_dummy_backend(false)
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    check(backend ~= nil, "no dummy backend")
    backend:set_device_name(device)
    return check
end

function ardour.finish()
    close_session()
    print(what .. " passed")
end

function ardour.create_session(folder, name)
    check(create_session(folder, name, 48000) ~= nil, "cannot create a session")
end

-- Saves the session, closes it and loads it again from its folder.
function ardour.save_and_reload(folder, name)
    Session:save_state("", false, false, false, false, false)
    close_session()
    check(load_session(folder, name) ~= nil, "cannot load the saved session")
end

-- A new audio track with one input and the given number of outputs.
function ardour.new_track(name, outputs)
    return Session:new_audio_track(1, outputs, nil, 1, name, ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true, false):front()
end

-- The track plays its input (the backend's device) through its plug-ins.
function ardour.monitor_input(track)
    track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
        PBD.GroupControlDisposition.NoGroup)
end

-- A new instance of Cindermill: VST 3 by its name, LV2 by its URI, or by the id the host listed.
function ardour.new_plugin(format, id)
    if id == nil then
        id = format == ARDOUR.PluginType.LV2 and ardour.lv2_uri or ardour.vst3_name
    end
    return ARDOUR.LuaAPI.new_plugin(Session, id, format, "")
end

-- Inserts the processor (from new_plugin) on the track at the position (0 first); `label` names the
-- plug-in in the messages (Cindermill by default).
function ardour.insert(track, processor, position, label)
    label = label or "Cindermill"
    check(not processor:isnil(), "the host does not find " .. label)
    check(track:add_processor_by_index(processor, position or 0, nil, true) == 0,
        "the host cannot insert " .. label)
    return processor
end

-- A new session with one track, "Check", that plays the backend's input through a new instance of
-- Cindermill in the given format. Returns the track and the plug-in.
function ardour.new_session_with_plugin(folder, name, format)
    ardour.create_session(folder, name)
    local track = ardour.new_track("Check", 2)
    ardour.monitor_input(track)
    return track, ardour.insert(track, ardour.new_plugin(format))
end

-- The first plug-in of the route with this name, after a session was loaded.
function ardour.plugin_of(route_name)
    local found = nil
    for route in Session:get_routes():iter() do
        if route:name() == route_name then
            found = route:nth_plugin(0)
        end
    end
    check(found ~= nil and not found:isnil(), "the plug-in is missing after loading")
    return found
end

-- Checks the processor's parameters, by the host's index, against the expected values; `context` starts
-- each message ("" by default).
function ardour.check_parameters(processor, expected, tolerance, context)
    context = context or ""
    for index, value in pairs(expected) do
        local actual = ARDOUR.LuaAPI.get_processor_param(processor, index, true)
        check(ardour.near(actual, value, tolerance),
            context .. "parameter " .. index .. " is " .. actual .. ", expected " .. value)
    end
end

-- The meter falls back slowly after a drop, and a loaded machine may run the engine late: read the
-- track's peak until two readings half a second apart agree (at most 15 s).
function ardour.peak_after_settling(track)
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

function ardour.roll()
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
end

function ardour.stop()
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
end

-- Mix (the host's parameter `index`) automated from 100 % down to 0 % over the second second and played
-- back: the parameter passes through values between its points and ends at 0 %. The transport is left
-- rolling at the end, so that the caller can listen to the result.
function ardour.play_mix_automation(processor, index)
    local al, cl, descriptor = ARDOUR.LuaAPI.plugin_automation(processor, index)
    check(not al:isnil() and descriptor.upper == 100.0, "no automation for Mix")
    local second = Temporal.timecnt_t(Session:nominal_sample_rate())
    cl:add(Temporal.timepos_t(0), 100.0, false, false)
    cl:add(Temporal.timepos_t(0) + second:scale(Temporal.ratio(1, 1)), 100.0, false, false)
    cl:add(Temporal.timepos_t(0) + second:scale(Temporal.ratio(2, 1)), 0.0, false, false)
    local inner = processor:to_insert():plugin(0)
    local mix_control = processor:to_automatable():automation_control(
        Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, inner:nth_parameter(index, true)), false)
    check(not mix_control:isnil(), "no control for Mix")
    mix_control:set_automation_state(ARDOUR.AutoState.Play)
    ardour.roll()
    local between = false
    for _ = 1, 60 do
        ARDOUR.LuaAPI.usleep(200000)
        local mix = ARDOUR.LuaAPI.get_processor_param(processor, index, true)
        between = between or (mix > 1.0 and mix < 99.0)
        if Session:transport_sample() > 3 * Session:nominal_sample_rate() then
            break
        end
    end
    check(between, "Mix never played a value between its points")
    check(ardour.near(ARDOUR.LuaAPI.get_processor_param(processor, index, true), 0.0, 1e-3),
        "Mix did not reach 0 %")
end

-- The Mix automation (the host's parameter `index`) came back with the loaded session.
function ardour.check_mix_automation_restored(processor, index)
    local list = ARDOUR.LuaAPI.plugin_automation(processor, index)
    check(not list:isnil() and list:size() >= 3,
        "the Mix automation is missing after loading (" .. (list:isnil() and 0 or list:size()) .. " points)")
end

return ardour
