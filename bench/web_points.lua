-- wrk's script for POST /api/co2 with an array of POINTS points (default 1000), the body
-- web_points_bench sends: point i*7919 for i = 0..POINTS-1, each a function in turn with a
-- temperature and pressure of its own, refusals among them. Every answer must be 200: wrk
-- counts the others as "Non-2xx", and the runner (web_points_wrk.sh) fails on them.
--
--   POINTS=1000 wrk -s bench/web_points.lua http://127.0.0.1:PORT/api/co2

local function point_json(i)
  local f = i % 3 + 1
  local p = string.format('{"function":%d,"T_K":"%d.%d","P_bar":"%d"', f, 275 + i % 250,
                          math.floor(i / 250) % 100, 1 + i % 1999)
  if f == 1 then
    return p .. ',"m_NaCl":"1.5"}'
  elseif f == 2 then
    return p .. ',"salinity_permil":"35"}'
  end
  return p .. ',"Na":"0.5","K":"0.05","Mg":"0.1","Ca":"0.02","Cl":"0.8","SO4":"0.05"}'
end

local points = tonumber(os.getenv("POINTS") or "1000")
local body
if points == 1 then
  body = point_json(7)
else
  local parts = {}
  for i = 0, points - 1 do parts[#parts + 1] = point_json(i * 7919) end
  body = "[" .. table.concat(parts, ",") .. "]"
end

wrk.method = "POST"
wrk.body = body
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Host"] = "127.0.0.1"

-- With ANSWER_FILE set, the first answer's body is written there (the runner sizes the floor's
-- answer by it) and every answer not 200 is counted on stderr; unset, wrk reads answers
-- without handing them to Lua.
local answer_file = os.getenv("ANSWER_FILE")
if answer_file then
  local written = false
  function response(status, headers, answer)
    if not written then
      local f = assert(io.open(answer_file, "wb"))
      f:write(answer)
      f:close()
      written = true
    end
    if status ~= 200 then io.stderr:write("answer ", status, "\n") end
  end
end
