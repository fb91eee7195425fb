-- Neovim's own LSP client against quarnls, headless, as a user works: open an example that has an
-- error and see its diagnostic, hover on a mnemonic, and jump from a call to the label in the
-- library member. Every failure ends Neovim with status 1 and says what was wanted.
local folder = vim.env.WORK
local failures = {}

local function check(condition, what)
  if not condition then table.insert(failures, what) end
  return condition
end

local function finish()
  if #failures > 0 then
    io.stderr:write("neovim test: " .. table.concat(failures, "\n  ") .. "\n")
    vim.cmd("cquit 1")
  end
  vim.cmd("qall!")
end

local function lines_of_float()
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= "" then
      return table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(window), 0, -1, false), "\n")
    end
  end
  return nil
end

-- The library member first, so that the server knows where ABSDIF is defined.
vim.cmd("edit " .. folder .. "/lib/absdif.asm")
check(vim.bo.filetype == "quarn", "the kit's detection makes absdif.asm a QUARN source")
vim.cmd("edit " .. folder .. "/limits.asm")
local limits = vim.api.nvim_get_current_buf()

-- Line 18 says SACL SPANX, a symbol that is nowhere defined.
local arrived = vim.wait(10000, function() return #vim.diagnostic.get(limits) > 0 end, 20)
if check(arrived, "a diagnostic arrives for limits.asm") then
  local diagnostic = vim.diagnostic.get(limits)[1]
  check(diagnostic.message == "UNDEFINED SYMBOL", "the message is quarnmac's: " .. diagnostic.message)
  check(diagnostic.severity == vim.diagnostic.severity.ERROR, "it is an error")
  check(diagnostic.lnum == 17 and diagnostic.col == 12 and diagnostic.end_col == 17,
        string.format("it covers SPANX on line 18 (got line %d, columns %d-%d)",
                      diagnostic.lnum + 1, diagnostic.col, diagnostic.end_col))
end

-- Hover on LACK (line 13).
vim.api.nvim_win_set_cursor(0, { 13, 8 })
vim.lsp.buf.hover()
local shown = nil
vim.wait(10000, function() shown = lines_of_float(); return shown ~= nil end, 20)
if check(shown ~= nil, "hover on LACK opens a window") then
  check(shown:find("LACK %- load the accumulator with a constant") ~= nil, "it shows the help topic: " .. shown)
  check(shown:find("Opcode >7E00, mask >FF00, 1 cycle", 1, true) ~= nil, "it shows the opcode and cycles")
end
for _, window in ipairs(vim.api.nvim_list_wins()) do
  if vim.api.nvim_win_get_config(window).relative ~= "" then vim.api.nvim_win_close(window, true) end
end

-- Go to the definition of ABSDIF from CALL ABSDIF (line 17): the label in lib/absdif.asm.
vim.api.nvim_win_set_cursor(0, { 17, 13 })
vim.lsp.buf.definition()
local jumped = vim.wait(10000, function()
  return vim.api.nvim_buf_get_name(0):find("lib/absdif.asm$") ~= nil
end, 20)
if check(jumped, "the definition opens lib/absdif.asm") then
  local cursor = vim.api.nvim_win_get_cursor(0)
  check(cursor[1] == 10 and cursor[2] == 0,
        string.format("the cursor is on the label ABSDIF, line 10 (got %d:%d)", cursor[1], cursor[2]))
end
finish()
