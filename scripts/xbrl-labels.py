#!/usr/bin/env python3
"""Turns the label linkbases and schemas of the Dutch taxonomy (NT) into the label tables of the XBRL viewer.

Usage: xbrl-labels.py [-o OUTPUT] PATH...

Each PATH is a schema (.xsd), a label linkbase (.xml) or a folder searched for both, such as an unpacked
NT taxonomy package. The output is one JSON object: table name (the last segment of a concept's namespace,
for example "rj-data") -> the concept's local name -> its Dutch standard label. Paths are read in the order
given (a folder's files sorted), and a later label replaces an earlier one: give the oldest version first.
Put the output in ui/src/bookkeeping/xbrl/nt/ and build; the viewer loads every JSON file there.
"""

import argparse
import json
import os
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET

XLINK = "{http://www.w3.org/1999/xlink}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
LINKBASE = "{http://www.xbrl.org/2003/linkbase}"
SCHEMA = "{http://www.w3.org/2001/XMLSchema}schema"
STANDARD_LABEL_ROLE = "http://www.xbrl.org/2003/role/label"


def table_key(namespace):
    """The last segment of a namespace name, trailing "/" and "#" ignored."""
    return re.split(r"[/#]", namespace.rstrip("/#"))[-1]


def input_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, dirs, names in os.walk(path):
                dirs.sort()
                for name in sorted(names):
                    if name.lower().endswith((".xsd", ".xml")):
                        yield os.path.join(folder, name)
        else:
            yield path


def parse(path):
    try:
        return ET.parse(path).getroot()
    except (ET.ParseError, OSError) as error:
        print(f"overgeslagen: {path}: {error}", file=sys.stderr)
        return None


def schema_names(root):
    """The schema's target namespace and its elements' names by id."""
    names = {el.get("id"): el.get("name") for el in root.iter("{http://www.w3.org/2001/XMLSchema}element")}
    return root.get("targetNamespace", ""), {k: v for k, v in names.items() if k and v}


def dutch_labels(root, path, schemas, by_file_name):
    """(namespace, concept name, label) for each Dutch standard label of the linkbase."""
    folder = os.path.dirname(path)
    for link in root.iter(LINKBASE + "labelLink"):
        locators, labels = {}, {}
        for el in link:
            key = el.get(XLINK + "label")
            if el.tag == LINKBASE + "loc":
                locators[key] = el.get(XLINK + "href", "")
            elif el.tag == LINKBASE + "label" and el.get(XLINK + "role") == STANDARD_LABEL_ROLE:
                if el.get(XML_LANG, "").lower().startswith("nl"):
                    labels.setdefault(key, " ".join("".join(el.itertext()).split()))
        for arc in link.iter(LINKBASE + "labelArc"):
            href = locators.get(arc.get(XLINK + "from"))
            text = labels.get(arc.get(XLINK + "to"))
            if not href or text is None or "#" not in href:
                continue
            file, fragment = href.split("#", 1)
            file = urllib.parse.unquote(file)
            schema = schemas.get(os.path.normpath(os.path.join(folder, file)))
            schema = schema or by_file_name.get(os.path.basename(file).lower())
            if schema and fragment in schema[1]:
                yield schema[0], schema[1][fragment], text


def convert(paths):
    roots = [(path, root) for path in input_files(paths) for root in [parse(path)] if root is not None]
    schemas, by_file_name = {}, {}
    for path, root in roots:
        if root.tag == SCHEMA:
            schemas[os.path.normpath(path)] = by_file_name[os.path.basename(path).lower()] = schema_names(root)
    tables = {}
    for path, root in roots:
        if root.tag == LINKBASE + "linkbase":
            for namespace, name, text in dutch_labels(root, path, schemas, by_file_name):
                tables.setdefault(table_key(namespace), {})[name] = text
    return tables


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", metavar="PATH")
    parser.add_argument("-o", "--output", help="JSON file to write (default: standard output)")
    args = parser.parse_args()
    tables = convert(args.paths)
    text = "{\n" + ",\n".join(
        f"{json.dumps(key)}: {json.dumps(tables[key], ensure_ascii=False, sort_keys=True)}" for key in sorted(tables)
    ) + "\n}\n"
    if args.output:
        try:
            with open(args.output, "x", encoding="utf-8") as out:
                out.write(text)
        except FileExistsError:
            print(f"{args.output} bestaat al; kies een andere naam", file=sys.stderr)
            return 2
    else:
        sys.stdout.write(text)
    count = sum(len(t) for t in tables.values())
    print(f"{len(tables)} tabellen, {count} labels", file=sys.stderr)
    return 0 if count else 1


if __name__ == "__main__":
    sys.exit(main())
