#!/usr/bin/python3
"""Writes a CSV table of ROWS rows (default 1,000,000) for the batch program to standard
output: the three functions in turn, points spread over the model's whole range of T and P
(refused rows take their share), and the CSV forms a real table holds now and then: quoted
fields, blanks around fields, CR LF line ends, a quoted field with a comma in an extra
column. The same ROWS always gives the same bytes, so a table's output can be compared
between two builds of the program by its checksum.

Usage: bench/make_csv_rows.py [ROWS] > table.csv
"""
import random
import sys

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
rng = random.Random(20240607)
out = sys.stdout
out.write("function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,note\r\n")
for i in range(rows):
    function = i % 3 + 1
    t = f"{rng.uniform(270.0, 536.0):.{rng.randint(0, 4)}f}"
    p = f"{rng.uniform(0.5, 2100.0):.{rng.randint(0, 3)}f}"
    salt = [""] * 8
    if function == 1:
        salt[0] = f"{rng.uniform(0.0, 4.5):.{rng.randint(0, 3)}f}"
    elif function == 2:
        salt[1] = f"{rng.uniform(0.0, 45.0):.{rng.randint(0, 2)}f}"
    else:
        for k, top in enumerate((2.0, 0.1, 0.2, 0.1, 2.5, 0.1)):
            salt[2 + k] = f"{rng.uniform(0.0, top):.3g}"
    fields = [str(function), t, p] + salt + [""]
    form = i % 10
    if form == 3:
        fields = [f'"{f}"' for f in fields]
    elif form == 5:
        fields[1] = f" {fields[1]}\t"
    elif form == 7:
        fields[-1] = f'"run {i}, as measured"'
    out.write(",".join(fields) + ("\r\n" if form == 9 else "\n"))
