-- Ardour's latency compensation follows "Latency": the dummy backend's engine pulse is recorded dry on a
-- track that carries Cindermill, then the track is bounced through the plug-in at each setting (Fixed,
-- Minimum, Minimum at 8x, Fixed again). The host reads the latency the plug-in reports after each change
-- and compensates it in the bounce, so the pulse lands on the same sample as in the dry recording every
-- time. Then a session saved at Minimum loads with the plug-in reporting 39 samples again. Runs with the
-- VST 3 module (found through the scanner's cache) or, when there is none, the LV2 plug-in.
-- Arguments: <session folder>. Prints "latency session check passed" at the end.
local ardour = dofile(assert(os.getenv("CINDERMILL_ARDOUR_LUA"), "run through tests/support/ardour.sh"))
local folder = assert(arg[1], "usage: ardour-latency.lua <session folder>")
local check = ardour.start("latency session check", "Engine Pulse")
ardour.create_session(folder, "cindermill-latency")

local track = ardour.new_track("Pulse", 1)
local plugin = ardour.new_plugin(ARDOUR.PluginType.VST3)
local vst3 = not plugin:isnil()
if not vst3 then
    plugin = ardour.new_plugin(ARDOUR.PluginType.LV2)
end
ardour.insert(track, plugin)

-- The host's index of a control input, by its label (the LV2 plug-in's latency output is also "Latency").
local inner = plugin:to_insert():plugin(0)
local function parameter(label)
    for i = 0, 40 do
        local ok, port = pcall(function() return inner:nth_parameter(i, true) end)
        if ok and inner:parameter_is_input(port) and inner:parameter_label(port) == label then
            return i
        end
    end
    check(false, "no parameter " .. label)
end
local oversampling, latency = parameter("Oversampling"), parameter("Latency")

-- The first sample of a region (in session samples) above half scale.
local function first_pulse(region)
    local readable = region:to_audioregion():to_readable()
    local frames = math.min(96000, readable:readable_length())
    local memory = ARDOUR.DSP.DspShm(frames)
    local read = readable:read(memory:to_float(0), 0, frames, 0)
    local data = memory:to_float(0):array()
    for i = 1, read do
        if math.abs(data[i]) > 0.5 then
            return i - 1 + region:position():samples()
        end
    end
    return nil
end

track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
ardour.roll()
ARDOUR.LuaAPI.usleep(2500000)
ardour.stop()
ARDOUR.LuaAPI.usleep(500000)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
Session:disable_record(false, false)
local dry = nil
for region in track:playlist():region_list():iter() do
    dry = region
end
check(dry ~= nil, "nothing was recorded")
local dry_pulse = first_pulse(dry)
check(dry_pulse ~= nil, "no pulse in the recording")

-- The latency the host reads from a plug-in, once it is the expected one (at most about 6 s). An LV2 host
-- reads the latency port after the next run, so the transport rolls a moment. A VST 3 plug-in announces a
-- change the automation made while processing only on the host's UI thread (never from the audio thread),
-- when the host calls it there: this headless host makes no such call (no editor, no run loop), so the
-- plug-in is switched off and on, as a user would, and the host reads the latency again when it restarts
-- it (as it does before a bounce).
local function reported_latency(processor, expected)
    local reported = nil
    for _ = 1, 20 do
        ARDOUR.LuaAPI.usleep(100000)
        reported = processor:signal_latency()
        if reported == expected then
            break
        end
        if vst3 then
            processor:deactivate()
            ARDOUR.LuaAPI.usleep(200000)
            processor:activate()
        else
            ardour.roll()
            ARDOUR.LuaAPI.usleep(200000)
            ardour.stop()
        end
    end
    return reported
end

-- Oversampling: 0 2x, 1 4x, 2 8x; Latency: 0 Fixed, 1 Minimum.
local settings = {{1.0, 0.0, 512}, {1.0, 1.0, 39}, {2.0, 1.0, 39}, {1.0, 0.0, 512}}
for _, setting in ipairs(settings) do
    ARDOUR.LuaAPI.set_processor_param(plugin, oversampling, setting[1])
    ARDOUR.LuaAPI.set_processor_param(plugin, latency, setting[2])
    local reported = reported_latency(plugin, setting[3])
    check(reported == setting[3], "latency " .. tostring(reported) .. ", expected " .. setting[3])
    local bounced = track:bounce_range(0, 96000, ARDOUR.InterThreadInfo(), track:main_outs(), false, "", false)
    check(not bounced:isnil(), "the bounce failed")
    local pulse = first_pulse(bounced)
    print(string.format("Oversampling %g, Latency %g: %d samples; pulse at %s, dry at %d", setting[1],
        setting[2], reported, tostring(pulse), dry_pulse))
    check(pulse == dry_pulse, "the bounced pulse is at " .. tostring(pulse) .. ", the dry one at " .. dry_pulse)
end

ARDOUR.LuaAPI.set_processor_param(plugin, latency, 1.0)
check(reported_latency(plugin, 39) == 39, "no minimum latency before saving")
ardour.save_and_reload(folder, "cindermill-latency")
local restored = ardour.plugin_of("Pulse")
local loaded = reported_latency(restored, 39)
check(loaded == 39, "after loading the latency is " .. tostring(loaded))
ardour.finish()
