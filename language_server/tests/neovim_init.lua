-- The configuration a user of Debian's Neovim (0.7) gives quarnls: one server for every QUARN
-- buffer, started with the first. The kit's Vim files tell QUARN sources by their directives.
local quarnls
vim.api.nvim_create_autocmd("FileType", {
  pattern = "quarn",
  callback = function(args)
    quarnls = quarnls or vim.lsp.start_client({ name = "quarnls", cmd = { vim.env.QUARNLS } })
    vim.lsp.buf_attach_client(args.buf, quarnls)
  end,
})
