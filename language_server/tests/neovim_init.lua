-- The configuration a user of Debian's Neovim (0.7) gives quarnls: one server for every QUARN
-- buffer, started with the first; in this folder every .asm file is a QUARN source.
vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, { pattern = "*.asm", command = "setlocal filetype=quarn" })
local quarnls
vim.api.nvim_create_autocmd("FileType", {
  pattern = "quarn",
  callback = function(args)
    quarnls = quarnls or vim.lsp.start_client({ name = "quarnls", cmd = { vim.env.QUARNLS } })
    vim.lsp.buf_attach_client(args.buf, quarnls)
  end,
})
