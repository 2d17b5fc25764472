#!/usr/bin/env python3
"""Checks assets/seed/knowledge_library.json before it ships.

Finds what the installer would refuse (a missing or mistyped key, an article
in an unknown category, a citation of an unknown source, a duplicate key, a
source without a DOI or PMID, a claimed strength without a source) and what it
would accept but that this library does not allow: an article without any
source, a strength name the program does not know (stored as preliminary), a
category without articles, an empty summary or body, a malformed DOI or PMID.

Usage: check.py [path-to-json]
Exit status 1 when there is at least one problem. Standard library only."""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_PATH = os.path.join(ROOT, "assets", "seed", "knowledge_library.json")

STRENGTHS = ["established", "moderate", "preliminary", "expertRecommendation", "appEstimate", "userEntered"]
KEY = re.compile(r"^[a-z][a-z0-9_]*$")
DOI = re.compile(r"^10\.\d{4,9}/\S+$")
PMID = re.compile(r"^[1-9][0-9]{0,8}$")


def _text(value):
    return isinstance(value, str) and value.strip() != ""


def problems(doc):
    """Every problem of one parsed library, as readable lines."""
    out = []
    if not isinstance(doc, dict):
        return ["the document is not an object"]
    version = doc.get("libraryVersion")
    if not _text(version):
        out.append("libraryVersion must be a non-empty text")

    categories = doc.get("categories")
    articles = doc.get("articles")
    sources = doc.get("sources", {})
    if not isinstance(categories, list) or not all(isinstance(c, dict) for c in categories):
        return out + ["categories must be a list of objects"]
    if not isinstance(articles, list) or not all(isinstance(a, dict) for a in articles):
        return out + ["articles must be a list of objects"]
    if not isinstance(sources, dict):
        return out + ["sources must be an object"]

    category_keys = []
    for i, c in enumerate(categories):
        key = c.get("key")
        where = "categories[%d]" % i
        if not isinstance(key, str) or not KEY.match(key):
            out.append("%s: key must be lower case with underscores" % where)
            continue
        if key in category_keys:
            out.append("%s: duplicate category key %s" % (where, key))
        category_keys.append(key)
        if not _text(c.get("name")):
            out.append("category %s: name is missing" % key)
        if "sortOrder" in c and c["sortOrder"] is not None and (
                not isinstance(c["sortOrder"], int) or isinstance(c["sortOrder"], bool)):
            out.append("category %s: sortOrder must be an integer" % key)

    source_keys = set()
    for key, s in sources.items():
        if key.startswith("$"):
            continue
        source_keys.add(key)
        if not isinstance(s, dict):
            out.append("source %s: not an object" % key)
            continue
        for field in ("title", "authors"):
            if not _text(s.get(field)):
                out.append("source %s: %s is missing" % (key, field))
        year = s.get("year")
        if not isinstance(year, int) or isinstance(year, bool) or not 1800 <= year <= 2100:
            out.append("source %s: year must be a whole number" % key)
        doi, pmid = s.get("doi"), s.get("pmid")
        if doi is None and pmid is None:
            out.append("source %s: has neither a DOI nor a PMID" % key)
        if doi is not None and (not isinstance(doi, str) or not DOI.match(doi)):
            out.append("source %s: DOI %r is not of the form 10.nnnn/..." % (key, doi))
        if pmid is not None and (not isinstance(pmid, str) or not PMID.match(pmid)):
            out.append("source %s: PMID %r must be digits" % (key, pmid))

    article_keys = set()
    used_categories = set()
    cited = set()
    for i, a in enumerate(articles):
        key = a.get("key")
        if not isinstance(key, str) or not KEY.match(key):
            out.append("articles[%d]: key must be lower case with underscores" % i)
            continue
        if key in article_keys:
            out.append("article %s: duplicate key" % key)
        article_keys.add(key)
        category = a.get("category")
        if category not in category_keys:
            out.append("article %s: unknown category %r" % (key, category))
        used_categories.add(category)
        for field in ("title", "summary", "body"):
            if not _text(a.get(field)):
                out.append("article %s: %s is missing" % (key, field))
        if a.get("practical") is not None and not _text(a.get("practical")):
            out.append("article %s: practical must be a text or null" % key)
        strength = a.get("strength")
        if strength not in STRENGTHS:
            out.append("article %s: unknown evidence strength %r" % (key, strength))
        refs = a.get("sources") or []
        if not isinstance(refs, list) or not all(isinstance(r, str) for r in refs):
            out.append("article %s: sources must be a list of source keys" % key)
            continue
        if not refs:
            out.append("article %s: cites no source" % key)
        if len(set(refs)) != len(refs):
            out.append("article %s: cites a source twice" % key)
        for r in refs:
            if r not in source_keys:
                out.append("article %s: cites unknown source %r" % (key, r))
            cited.add(r)
        tags = a.get("tags") or []
        if not isinstance(tags, list) or not all(_text(t) for t in tags):
            out.append("article %s: tags must be a list of texts" % key)

    for key in category_keys:
        if key not in used_categories:
            out.append("category %s: has no article" % key)
    for key in sorted(source_keys - cited):
        out.append("source %s: no article cites it" % key)
    return out


def main(argv):
    path = argv[1] if len(argv) > 1 else DEFAULT_PATH
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    found = problems(doc)
    for line in found:
        print(line)
    if not found:
        print("%s: %d articles in %d categories, %d sources" % (
            os.path.relpath(path, ROOT), len(doc["articles"]), len(doc["categories"]),
            sum(1 for k in doc.get("sources", {}) if not k.startswith("$"))))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
