#!/usr/bin/env python3
"""quarnls spoken to directly: a scripted conversation over its standard input and output.

Each test starts the server, says its lines, and checks every reply against what the protocol and
the kit's tables say it must be. The files it opens stand in a scratch folder of its own.
"""
import json
import os
import select
import subprocess
import sys
import tempfile
import unittest

SERVER = sys.argv.pop(1)
TIMEOUT = 5


class Client:
    def __init__(self):
        self.process = subprocess.Popen([SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.buffer = b""
        self.next_id = 0
        self.notifications = []

    def write(self, raw):
        self.process.stdin.write(raw)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read_message(self):
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                header = self.buffer[:end].decode()
                length = int(header.split("Content-Length:")[1].split("\r\n")[0])
                if len(self.buffer) >= end + 4 + length:
                    body = self.buffer[end + 4:end + 4 + length]
                    self.buffer = self.buffer[end + 4 + length:]
                    return json.loads(body)
            ready, _, _ = select.select([self.process.stdout], [], [], TIMEOUT)
            if not ready:
                raise AssertionError("no message from the server in %d s" % TIMEOUT)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError("the server closed its output")
            self.buffer += chunk

    def request(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.reply(self.next_id)

    def reply(self, wanted):
        while True:
            message = self.read_message()
            if "method" in message and "id" not in message:
                self.notifications.append(message)
            elif message.get("id") == wanted:
                return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def initialize(self, markdown=False, hierarchical=True):
        formats = ["markdown", "plaintext"] if markdown else ["plaintext"]
        reply = self.request("initialize", {
            "processId": None, "rootUri": None,
            "capabilities": {"textDocument": {
                "hover": {"contentFormat": formats},
                "documentSymbol": {"hierarchicalDocumentSymbolSupport": hierarchical}}}})
        self.notify("initialized", {})
        return reply

    def finish(self):
        """Ends the conversation politely and gives the exit status."""
        self.request("shutdown")
        self.notify("exit", None)
        return self.process.wait(TIMEOUT)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()


def position(uri, line, character):
    return {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}}


class Conversation(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.client = Client()

    def tearDown(self):
        self.client.close()
        self.folder.cleanup()

    def uri(self, name):
        return "file://" + os.path.join(self.folder.name, name)

    def open(self, name, text, write=True):
        if write:
            with open(os.path.join(self.folder.name, name), "w") as file:
                file.write(text)
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": self.uri(name), "languageId": "quarn", "version": 1, "text": text}})
        return self.uri(name)

    def test_lifecycle_and_its_statuses(self):
        client = self.client
        early = client.request("textDocument/hover", position("file:///x.asm", 0, 0))
        self.assertEqual(early["error"]["code"], -32002)
        reply = client.initialize()
        capabilities = reply["result"]["capabilities"]
        self.assertEqual(capabilities["textDocumentSync"]["change"], 2)
        self.assertEqual(reply["result"]["serverInfo"]["name"], "quarnls")
        self.assertEqual(client.request("initialize", {})["error"]["code"], -32600)
        self.assertEqual(client.request("shutdown"), {"jsonrpc": "2.0", "id": 4, "result": None})
        after = client.request("textDocument/hover", position("file:///x.asm", 0, 0))
        self.assertEqual(after["error"]["code"], -32600)
        client.notify("exit", None)
        self.assertEqual(client.process.wait(TIMEOUT), 0)

    def test_exit_without_shutdown_is_status_1(self):
        self.client.initialize()
        self.client.notify("exit", None)
        self.assertEqual(self.client.process.wait(TIMEOUT), 1)

    def test_end_of_input_without_exit(self):
        self.client.initialize()
        self.client.process.stdin.close()
        self.assertEqual(self.client.process.wait(TIMEOUT), 1)

    def test_malformed_and_unknown_messages_get_the_protocols_errors(self):
        client = self.client
        client.initialize()
        cases = [
            (b"{not json", -32700, None),
            (b'"a string"', -32600, None),
            (b'{"jsonrpc":"1.0","id":7,"method":"shutdown"}', -32600, 7),
            (b'{"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"}', -32600, None),
            (b'{"jsonrpc":"2.0","id":8,"method":"shutdown","params":5}', -32600, 8),
            (b'{"jsonrpc":"2.0","id":"nine","method":"no/such"}', -32601, "nine"),
            (b'{"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{}}', -32602, 10),
            (b'{"jsonrpc":"2.0","id":11,"method":"textDocument/hover",'
             b'"params":{"textDocument":{"uri":"file:///nowhere.asm"},'
             b'"position":{"line":0,"character":0}}}', -32602, 11),
            (b'{"jsonrpc":"2.0","id":12,"method":"textDocument/completion",'
             b'"params":{"textDocument":{"uri":1},"position":{"line":-1,"character":0}}}',
             -32602, 12),
        ]
        for raw, code, wanted_id in cases:
            with self.subTest(raw=raw):
                client.write(b"Content-Length: %d\r\n\r\n" % len(raw) + raw)
                message = client.read_message()
                self.assertEqual(message["error"]["code"], code)
                self.assertEqual(message["id"], wanted_id)
        # A broken header is answered as unreadable; the stream goes on after it.
        client.write(b"Content-Length: many\r\n\r\n")
        self.assertEqual(client.read_message()["error"]["code"], -32700)
        # An unknown notification and a reply to nothing are passed over in silence.
        client.notify("no/such/notification", {})
        client.write(b'Content-Length: 36\r\n\r\n{"jsonrpc":"2.0","id":99,"result":1}')
        self.assertEqual(client.finish(), 0)

    def test_hover_on_instructions_and_directives(self):
        client = self.client
        client.initialize()
        uri = self.open("h.asm", "START  LAC  X\n       OPTION XREF\n       BANZ START\n")
        lac = client.request("textDocument/hover", position(uri, 0, 8))["result"]
        self.assertEqual(lac["range"], {"start": {"line": 0, "character": 7},
                                        "end": {"line": 0, "character": 10}})
        text = lac["contents"]["value"]
        self.assertEqual(lac["contents"]["kind"], "plaintext")
        self.assertIn("LAC  - load the accumulator with shift", text)  # the help file's topic
        self.assertIn("Opcode >2000, mask >F000, 1 cycle", text)
        banz = client.request("textDocument/hover", position(uri, 2, 10))["result"]
        self.assertIn("Opcode >F400, mask >FF00, 2 cycles", banz["contents"]["value"])
        # OPTION's topic is filed under the grid's four letters, OPT.
        option = client.request("textDocument/hover", position(uri, 1, 12))["result"]
        self.assertIn("OPTION - assembler options", option["contents"]["value"])
        self.assertNotIn("Opcode", option["contents"]["value"])
        # Nothing to say about a place between words.
        self.assertIsNone(client.request("textDocument/hover", position(uri, 0, 6))["result"])
        self.assertEqual(client.finish(), 0)

    def test_completion_of_the_operation_field(self):
        client = self.client
        client.initialize()
        uri = self.open("c.asm", "M      $MACRO A\n       $I\n       $END\n       LA\n* LA\n")
        items = client.request("textDocument/completion", position(uri, 3, 9))["result"]["items"]
        labels = [item["label"] for item in items]
        self.assertEqual(labels[:3], ["AORG", "RORG", "DORG"])  # the directives first
        self.assertIn("LARK", labels)
        self.assertNotIn("$IF", labels)  # outside a definition
        self.assertEqual(len(labels), 27 + 60 + 1)  # 27 directives, 60 mnemonics, the macro M
        macro = next(item for item in items if item["label"] == "M")
        self.assertEqual(macro["detail"], "M      $MACRO A")
        lark = next(item for item in items if item["label"] == "LARK")
        self.assertEqual(lark["detail"], "LARK ar ,constant")
        self.assertEqual(lark["textEdit"]["range"]["start"], {"line": 3, "character": 7})
        inside = client.request("textDocument/completion", position(uri, 1, 9))["result"]["items"]
        keyword = next(item for item in inside if item["label"] == "$IF")
        # "$" is part of what the edit replaces.
        self.assertEqual(keyword["textEdit"]["range"]["start"]["character"], 7)
        comment = client.request("textDocument/completion", position(uri, 4, 4))["result"]
        self.assertEqual(comment["items"], [])
        resolved = client.request("completionItem/resolve", lark)["result"]
        self.assertIn("LARK - load an auxiliary register", resolved["documentation"]["value"])
        self.assertEqual(client.finish(), 0)

    def test_edits_change_what_is_answered(self):
        client = self.client
        client.initialize(markdown=True)
        uri = self.open("e.asm", "       LAC  X\n")
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 2},
            "contentChanges": [{"range": {"start": {"line": 0, "character": 7},
                                          "end": {"line": 0, "character": 10}}, "text": "SACL"}]})
        hover = client.request("textDocument/hover", position(uri, 0, 8))["result"]
        self.assertEqual(hover["contents"]["kind"], "markdown")
        self.assertTrue(hover["contents"]["value"].startswith("SACL (instruction)\n\n```\n"))
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 3}, "contentChanges": [{"text": "  DATA 1\n"}]})
        hover = client.request("textDocument/hover", position(uri, 0, 3))["result"]
        self.assertIn("DATA (directive)", hover["contents"]["value"])
        client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        closed = client.request("textDocument/hover", position(uri, 0, 3))
        self.assertEqual(closed["error"]["code"], -32602)
        self.assertEqual(client.finish(), 0)

    def diagnostics_of(self, uri):
        """The latest diagnostics published for a file, waiting for them if need be."""
        client = self.client
        while True:
            for message in reversed(client.notifications):
                if message["method"] == "textDocument/publishDiagnostics" and \
                        message["params"]["uri"] == uri:
                    return message["params"]["diagnostics"]
            client.notifications.append(client.read_message())

    def wait_for_new_diagnostics(self, uri):
        self.client.notifications.clear()
        return self.diagnostics_of(uri)

    def test_diagnostics_of_the_buffer_and_of_its_copy_file(self):
        client = self.client
        client.initialize()
        with open(os.path.join(self.folder.name, "defs.asm"), "w") as file:
            file.write("* definitions\nK      EQU  7\n       SACL NOWHER\n")
        # The buffer differs from the file on disk: its text is what is assembled.
        uri = self.open("main.asm", "       COPY DEFS.ASM\n       LAC  K\n       LAC  Q\n"
                                    "       DATA 70000\nL      ADDH\n       END\n")
        main = self.diagnostics_of(uri)
        self.assertEqual(main, [
            {"range": {"start": {"line": 2, "character": 12}, "end": {"line": 2, "character": 13}},
             "severity": 1, "source": "quarnmac", "message": "UNDEFINED SYMBOL"},
            {"range": {"start": {"line": 3, "character": 12}, "end": {"line": 3, "character": 17}},
             "severity": 1, "source": "quarnmac", "message": "VALUE TRUNCATED"},
            {"range": {"start": {"line": 4, "character": 7}, "end": {"line": 4, "character": 11}},
             "severity": 1, "source": "quarnmac", "message": "INVALID SYMBOL"},
        ])
        copied = self.diagnostics_of(self.uri("defs.asm"))
        self.assertEqual([(d["range"]["start"]["line"], d["message"]) for d in copied],
                         [(2, "UNDEFINED SYMBOL")])
        # The COPY file fixed and saved: the buffers that copy it are assembled again.
        with open(os.path.join(self.folder.name, "defs.asm"), "w") as file:
            file.write("K      EQU  7\n")
        self.open("defs.asm", "K      EQU  7\n", write=False)
        client.notify("textDocument/didSave", {"textDocument": {"uri": self.uri("defs.asm")}})
        self.assertEqual(self.wait_for_new_diagnostics(self.uri("defs.asm")), [])
        # A warning is a warning; an edit that removes every problem clears the list.
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 2},
            "contentChanges": [{"text": "       IDT  'TOOLONGID'\n       END\n"}]})
        warning = self.wait_for_new_diagnostics(uri)
        self.assertEqual([(d["severity"], d["message"]) for d in warning],
                         [(2, "WARNING - STRING TRUNCATED")])
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 3},
            "contentChanges": [{"text": "       END\n"}]})
        self.assertEqual(self.wait_for_new_diagnostics(uri), [])
        self.assertEqual(client.finish(), 0)
        # Nothing was written beside the sources: no listing, object or work file.
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["defs.asm", "main.asm"])

    def test_a_run_the_assembler_halts_is_said_at_the_first_line(self):
        self.client.initialize()
        uri = self.open("loop.asm", "R      $MACRO\n       R\n       $END\n       R\n       END\n")
        self.assertEqual(self.diagnostics_of(uri), [
            {"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
             "severity": 1, "source": "quarnmac",
             "message": "MACRO CALLS NESTED DEEPER THAN 1000 LEVELS - PROGRAM HALTED"}])
        self.assertEqual(self.client.finish(), 0)

    def test_an_operand_the_assembler_refuses_is_the_range_not_the_blank_before_it(self):
        self.client.initialize()
        cases = [("       COPY NONE.ASM\n       END\n", 12, 20, "COPY FILE OPEN ERROR"),
                 ("       MLIB 'A//B'\n       END\n", 12, 18, "INVALID LIBRARY PREFIX")]
        for number, (text, start, end, message) in enumerate(cases):
            with self.subTest(message=message):
                uri = self.open("refused%d.asm" % number, text)
                self.assertEqual(self.diagnostics_of(uri), [
                    {"range": {"start": {"line": 0, "character": start},
                               "end": {"line": 0, "character": end}},
                     "severity": 1, "source": "quarnmac", "message": message}])
        self.assertEqual(self.client.finish(), 0)

    def test_symbols_macros_and_their_places(self):
        client = self.client
        client.initialize()
        library = self.open("lib.asm", "       IDT  'LIB'\n       DEF  ENTRY\nENTRY  RET\n"
                                       "       END\n")
        text = ("       IDT  'MAIN'\n"
                "       REF  ENTRY\n"
                "SWAP   $MACRO A,B\n"
                "       LAC  :A:\n"
                "       SACL :B:\n"
                "       $END\n"
                "N      EQU  >12\n"
                "START  CALL ENTRY\n"
                "       SWAP N,N\n"
                "       B    START\n"
                "       DSEG\n"
                "BUF    BSS  2\n"
                "       DEND\n"
                "       END  START\n")
        uri = self.open("main.asm", text)

        def hover(line, character):
            result = client.request("textDocument/hover", position(uri, line, character))["result"]
            return result["contents"]["value"] if result else None
        self.assertEqual(hover(7, 1), "START = >0000', program section\ndefined at line 8")
        self.assertEqual(hover(6, 0), "N = >0012, absolute\ndefined at line 7")
        self.assertEqual(hover(11, 1), "BUF = >0000\", data section\ndefined at line 12")
        # An imported name is defined where the other open document exports it.
        self.assertEqual(hover(7, 13), "ENTRY: external (REF)\ndefined at line 3 of " +
                         os.path.join(self.folder.name, "lib.asm"))
        self.assertIn("SWAP (macro, line 3)", hover(8, 8))
        self.assertIn("SWAP   $MACRO A,B", hover(8, 8))

        def definition(line, character):
            return client.request("textDocument/definition", position(uri, line, character))["result"]
        # Through REF into the document that exports the name.
        self.assertEqual(definition(7, 13), {"uri": library, "range": {
            "start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 5}}})
        self.assertEqual(definition(9, 13), {"uri": uri, "range": {
            "start": {"line": 7, "character": 0}, "end": {"line": 7, "character": 5}}})
        self.assertEqual(definition(8, 8)["range"]["start"], {"line": 2, "character": 0})
        self.assertIsNone(definition(3, 3))

        references = client.request("textDocument/references", dict(
            position(uri, 9, 13), context={"includeDeclaration": True}))["result"]
        self.assertEqual(sorted((r["range"]["start"]["line"], r["range"]["start"]["character"])
                                for r in references), [(7, 0), (9, 12), (13, 12)])
        without = client.request("textDocument/references", dict(
            position(uri, 9, 13), context={"includeDeclaration": False}))["result"]
        self.assertEqual(len(without), 2)
        # ENTRY is one symbol in both documents: its REF, its call, its DEF and its label.
        linked = client.request("textDocument/references", dict(
            position(uri, 7, 13), context={"includeDeclaration": True}))["result"]
        self.assertEqual(sorted((r["uri"] == library, r["range"]["start"]["line"]) for r in linked),
                         [(False, 1), (False, 7), (True, 1), (True, 2)])

        symbols = client.request("textDocument/documentSymbol",
                                 {"textDocument": {"uri": uri}})["result"]
        self.assertEqual([(s["name"], s["kind"]) for s in symbols], [("MAIN", 2)])
        self.assertEqual(symbols[0]["range"]["end"]["line"], 13)
        self.assertEqual([(c["name"], c["kind"], c["detail"]) for c in symbols[0]["children"]],
                         [("N", 14, ">0012"), ("START", 8, ">0000'"), ("BUF", 13, '>0000"'),
                          ("SWAP", 12, "SWAP   $MACRO A,B")])
        found = client.request("workspace/symbol", {"query": "ent"})["result"]
        self.assertEqual([(s["name"], s["location"]["uri"], s["containerName"]) for s in found],
                         [("ENTRY", library, "LIB")])
        self.assertEqual(client.request("workspace/symbol", {"query": 5})["error"]["code"], -32602)

        items = client.request("textDocument/completion", position(uri, 9, 13))["result"]["items"]
        details = {item["label"]: item["detail"] for item in items}
        self.assertEqual(details["START"], ">0000'")
        self.assertEqual(details["ENTRY"], "REF")
        self.assertEqual(details["AR1"], ">0001")  # the predefined symbols too
        self.assertNotIn("LAC", details)
        self.assertEqual(client.finish(), 0)

    def test_names_past_six_letters_are_the_assemblers_cut_names(self):
        client = self.client
        client.initialize()
        uri = self.open("long.asm", "COUNTER LAC  COUNTER\n       B    COUNTER\nLONGMAC $MACRO\n"
                                    "       NOP\n       $END\n       LONGMAC\n       END\n")
        hover = client.request("textDocument/hover", position(uri, 1, 13))["result"]
        self.assertEqual(hover["contents"]["value"], "COUNTE = >0000', program section\n"
                                                     "defined at line 1")
        label = client.request("textDocument/definition", position(uri, 1, 13))["result"]
        self.assertEqual(label["range"], {"start": {"line": 0, "character": 0},
                                          "end": {"line": 0, "character": 7}})
        macro = client.request("textDocument/definition", position(uri, 5, 9))["result"]
        self.assertEqual(macro["range"], {"start": {"line": 2, "character": 0},
                                          "end": {"line": 2, "character": 7}})
        self.assertEqual(client.finish(), 0)

    def test_a_client_without_nested_symbols_gets_them_flat(self):
        self.client.initialize(hierarchical=False)
        uri = self.open("flat.asm", "       IDT  'FLAT'\nL      NOP\n       END\n")
        symbols = self.client.request("textDocument/documentSymbol",
                                      {"textDocument": {"uri": uri}})["result"]
        self.assertEqual([(s["name"], s["kind"], s["containerName"], s["location"]["range"]["start"])
                          for s in symbols],
                         [("FLAT", 2, "", {"line": 0, "character": 0}),
                          ("L", 8, "FLAT", {"line": 1, "character": 0})])
        self.assertEqual(self.client.finish(), 0)

    def test_a_copy_operand_opens_its_file(self):
        client = self.client
        client.initialize()
        with open(os.path.join(self.folder.name, "defs.asm"), "w") as file:
            file.write("K      EQU  7\n")
        uri = self.open("main.asm", "       COPY DEFS.ASM\n       COPY NONE.ASM\n       END\n")
        target = client.request("textDocument/definition", position(uri, 0, 14))["result"]
        self.assertEqual(target["uri"], self.uri("defs.asm"))
        self.assertIsNone(client.request("textDocument/definition", position(uri, 1, 14))["result"])
        self.assertEqual(client.finish(), 0)



if __name__ == "__main__":
    unittest.main()
