-- Run by ardour7-lua (Ardour's headless Lua session host) for the format tests.
-- Puts the plug-in named in TARSEL2_PLUGIN_NAME (of the Ardour plug-in type
-- TARSEL2_PLUGIN_TYPE: VST3 or LXVST) on a bus fed by the dummy back-end's
-- sine, plays, turns "Mix" to 0 (the dry signal alone, a steady sine: the
-- echoes of a sine beat with it), plays, sets "Output Volume" to
-- TARSEL2_VOLUME_VALUE (a normalised value) and plays again, the parameters
-- set through Ardour's parameter interface. Prints one "key: value" line per
-- fact.

local name = os.getenv ("TARSEL2_PLUGIN_NAME")
local kind = os.getenv ("TARSEL2_PLUGIN_TYPE") == "LXVST" and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3
local folder = os.getenv ("TARSEL2_SESSION_DIR")
local volumeValue = tonumber (os.getenv ("TARSEL2_VOLUME_VALUE") or "0")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Sine Wave")
assert (create_session (folder, "formats", 48000), "no session")

for p in ARDOUR.LuaAPI.list_plugins ():iter () do
  if p.name == name and p.type == kind then
    print ("found: " .. p.name .. "|" .. p.creator .. "|" .. p.n_inputs:n_audio () .. "|" .. p.n_outputs:n_audio ())
  end
end

local bus = Session:new_audio_route (2, 2, nil, 1, "Fx", ARDOUR.PresentationInfo.Flag.AudioBus,
                                     ARDOUR.PresentationInfo.max_order):front ()
local proc = ARDOUR.LuaAPI.new_plugin (Session, name, kind, "")
assert (not proc:isnil (), "plug-in not created")
assert (bus:add_processor_by_index (proc, 0, nil, true) == 0, "plug-in not added")

local plugin = proc:to_insert ():plugin (0)
local controls = 0
local volume = -1
local mix = -1
for i = 0, plugin:parameter_count () - 1 do
  if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
    controls = controls + 1
    local _, descriptor = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
    if descriptor[2].label == "Output Volume" then volume = controls - 1 end
    if descriptor[2].label == "Mix" then mix = controls - 1 end
  end
end
print ("parameters: " .. controls)

-- the dummy back-end's capture ports carry its sine
local capture = C.StringVector ()
AudioEngine:get_physical_inputs (ARDOUR.DataType ("audio"), capture, 0, 0)
local input = bus:input ()
input:disconnect_all (nil)
input:audio (0):connect (capture:at (0))
input:audio (1):connect (capture:at (1))

local function level ()
  -- the highest peak over 600 ms, after 300 ms for the last change to pass
  -- (the noise bed and the echoes move a single peak reading by a few tenths of a dB)
  local meter = bus:peak_meter ()
  ARDOUR.LuaAPI.usleep (300000)
  meter:reset_max ()
  ARDOUR.LuaAPI.usleep (600000)
  return math.max (meter:meter_level (0, ARDOUR.MeterType.MeterMaxPeak), meter:meter_level (1, ARDOUR.MeterType.MeterMaxPeak))
end

print ("level: " .. level ())

if mix >= 0 then
  print ("mix set: " .. tostring (ARDOUR.LuaAPI.set_processor_param (proc, mix, 0)))
  print ("level dry: " .. level ())
end

if volume >= 0 then
  local ok = ARDOUR.LuaAPI.set_processor_param (proc, volume, volumeValue)
  local value = ARDOUR.LuaAPI.get_processor_param (proc, volume)
  print ("volume set: " .. tostring (ok) .. " " .. tostring (value))
  print ("level after volume: " .. level ())
end

proc:to_insert ():deactivate ()
print ("level deactivated: " .. level ())

close_session ()
print ("done: yes")
