// Writes every user table of an Access file as read by the npm package mdb-reader, in the form
// mdb-export writes with -d TAB -e -0 NULL: for each table a line with its name, a line with its
// column names, then a line a row in stored order. Unlike mdb-export it keeps an empty text ("")
// apart from Null; Yes/No is 1 or 0. regions_jet_oracle_test compares our reader's tables with
// these lines. Exit code 1 when the file cannot be read.
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const escapes = { "\\": "\\\\", "\t": "\\t", "\r": "\\r", "\n": "\\n", '"': '""' };

function field(value) {
    if (value === null || value === undefined) {
        return "NULL";
    }
    if (typeof value === "boolean") {
        return value ? "1" : "0";
    }
    if (typeof value === "string") {
        return '"' + value.replace(/[\\\t\r\n"]/g, (c) => escapes[c]) + '"';
    }
    return String(value);
}

const reader = new MDBReader(readFileSync(process.argv[2]));
const lines = [];
for (const name of reader.getTableNames()) {
    const table = reader.getTable(name);
    const columns = table.getColumnNames();
    lines.push(name, columns.join("\t"));
    for (const row of table.getData()) {
        lines.push(columns.map((column) => field(row[column])).join("\t"));
    }
}
process.stdout.write(lines.map((line) => line + "\n").join(""));
