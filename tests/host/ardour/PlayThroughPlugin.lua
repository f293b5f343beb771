-- Run by ardour7-lua (Ardour's headless Lua session host) for the format tests.
-- Puts the plug-in named in TARSEL2_PLUGIN_NAME (of the Ardour plug-in type
-- TARSEL2_PLUGIN_TYPE: VST3 or LXVST) on a bus fed by the dummy back-end's
-- sine, plays, turns "Output Volume" to its lowest through Ardour's parameter
-- interface and plays again. Prints one "key: value" line per fact.

local name = os.getenv ("TARSEL2_PLUGIN_NAME")
local kind = os.getenv ("TARSEL2_PLUGIN_TYPE") == "LXVST" and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3
local folder = os.getenv ("TARSEL2_SESSION_DIR")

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
for i = 0, plugin:parameter_count () - 1 do
  if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
    controls = controls + 1
    local _, descriptor = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
    if descriptor[2].label == "Output Volume" then volume = controls - 1 end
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
  -- long enough for the meter's peak to settle on the sine
  ARDOUR.LuaAPI.usleep (400000)
  local meter = bus:peak_meter ()
  return math.max (meter:meter_level (0, ARDOUR.MeterType.MeterPeak), meter:meter_level (1, ARDOUR.MeterType.MeterPeak))
end

print ("level: " .. level ())

if volume >= 0 then
  local ok = ARDOUR.LuaAPI.set_processor_param (proc, volume, 0)
  local value = ARDOUR.LuaAPI.get_processor_param (proc, volume)
  print ("volume set: " .. tostring (ok) .. " " .. tostring (value))
  print ("level turned down: " .. level ())
end

proc:to_insert ():deactivate ()
print ("level deactivated: " .. level ())

close_session ()
print ("done: yes")
