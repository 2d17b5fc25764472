"""The checker finds each fault it is meant to find, and passes a sound library."""

import copy
import unittest

from check import problems


def library():
    return {
        "libraryVersion": "1",
        "categories": [{"key": "sleep", "name": "Sleep", "sortOrder": 0}],
        "sources": {
            "$note": "ignored",
            "watson_2015": {"title": "T", "authors": "Watson NF", "year": 2015, "doi": "10.5665/sleep.4716"},
        },
        "articles": [{"key": "hours", "category": "sleep", "title": "Hours", "summary": "S", "body": "B",
                      "strength": "established", "sources": ["watson_2015"], "tags": ["sleep"]}],
    }


class CheckTest(unittest.TestCase):
    def test_a_sound_library_passes(self):
        self.assertEqual(problems(library()), [])

    def test_each_fault_is_found(self):
        def article(doc):
            return doc["articles"][0]

        cases = [
            ("no source", lambda d: article(d).update(sources=[]), "article hours: cites no source"),
            ("unknown source", lambda d: article(d).update(sources=["nobody_1999"]),
             "article hours: cites unknown source 'nobody_1999'"),
            ("note cited", lambda d: article(d).update(sources=["$note"]),
             "article hours: cites unknown source '$note'"),
            ("source twice", lambda d: article(d).update(sources=["watson_2015", "watson_2015"]),
             "article hours: cites a source twice"),
            ("unknown category", lambda d: article(d).update(category="diet"),
             "article hours: unknown category 'diet'"),
            ("no strength", lambda d: article(d).pop("strength"), "article hours: unknown evidence strength None"),
            ("misspelt strength", lambda d: article(d).update(strength="Established"),
             "article hours: unknown evidence strength 'Established'"),
            ("empty summary", lambda d: article(d).update(summary=" "), "article hours: summary is missing"),
            ("duplicate article", lambda d: d["articles"].append(copy.deepcopy(article(d))),
             "article hours: duplicate key"),
            ("unused category", lambda d: d["categories"].append({"key": "diet", "name": "Diet"}),
             "category diet: has no article"),
            ("no identifier", lambda d: d["sources"]["watson_2015"].pop("doi"),
             "source watson_2015: has neither a DOI nor a PMID"),
            ("bad DOI", lambda d: d["sources"]["watson_2015"].update(doi="doi:10.5665/x"),
             "source watson_2015: DOI 'doi:10.5665/x' is not of the form 10.nnnn/..."),
            ("bad PMID", lambda d: d["sources"]["watson_2015"].update(pmid="PMID 123"),
             "source watson_2015: PMID 'PMID 123' must be digits"),
            ("fractional year", lambda d: d["sources"]["watson_2015"].update(year=2015.5),
             "source watson_2015: year must be a whole number"),
            ("uncited source", lambda d: d["sources"].update(other_2020={"title": "T", "authors": "A", "year": 2020,
                                                                          "pmid": "1"}),
             "source other_2020: no article cites it"),
            ("sort order", lambda d: d["categories"][0].update(sortOrder="1"),
             "category sleep: sortOrder must be an integer"),
            ("no version", lambda d: d.pop("libraryVersion"), "libraryVersion must be a non-empty text"),
        ]
        for name, damage, expected in cases:
            with self.subTest(name):
                doc = library()
                damage(doc)
                self.assertIn(expected, problems(doc))


if __name__ == "__main__":
    unittest.main()
