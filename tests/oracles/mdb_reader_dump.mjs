// Writes every user table of an Access file as JSON lines, as read by the npm package mdb-reader:
// the table's name, its column names, then one line a row in stored order (Yes/No as 1 and 0).
// regions_jet_oracle_test compares our reader's tables with these. Exit code 1 when the file
// cannot be read.
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const reader = new MDBReader(readFileSync(process.argv[2]));
const lines = [];
for (const name of reader.getTableNames()) {
    const table = reader.getTable(name);
    const columns = table.getColumnNames();
    lines.push(JSON.stringify(name), JSON.stringify(columns));
    for (const row of table.getData()) {
        const values = columns.map((column) => row[column]);
        lines.push(JSON.stringify(values.map((v) => (typeof v === "boolean" ? Number(v) : v))));
    }
}
process.stdout.write(lines.map((line) => line + "\n").join(""));
