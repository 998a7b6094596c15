#!/usr/bin/env python3
"""The filters' Inkscape extensions end to end, in Inkscape's own command line.

The extensions are installed into a profile folder of the test's own; Inkscape
runs them headless (--batch-process, under xvfb-run) with parameter values set
in that profile's preferences, and what it writes must hold the same art as
`ambrel apply` gives for the same values, compared through `ambrel inspect`.
Each .inx is checked against Inkscape's schema and by loading it: a stand-in
runner records what Inkscape passes for every parameter (its default, and
values beyond its range, which Inkscape clamps to the range it read).
The runner itself is run directly with values holding shell syntax.

Exit 77 (skipped) when Inkscape or xvfb-run is not installed, after the tests
that need neither.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

SKIPPED = 77
NS = '{http://www.inkscape.org/namespace/inkscape/extension}'
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, 'fixture.svg')
SCHEMA = '/usr/share/inkscape/extensions/inkscape.extension.rng'
FILTERS = ['glyphscatter', 'swellix', 'hexburrow', 'orbitel', 'strewfield', 'inverso', 'tilecast', 'stackmount',
           'kinkwell']
SETTABLE = {'number', 'whole number', 'choice', 'check box'}

opts = None


def run(cmd, timeout=60, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)


def ambrel(*args, **kw):
    return run([opts.ambrel, '--plugins', opts.plugins] + list(args), **kw)


def have_inkscape():
    return shutil.which('inkscape') is not None and os.environ.get('DISPLAY')


def params(name):
    r = ambrel('params', name, '--json')
    assert r.returncode == 0, r.stderr
    return [p for p in json.loads(r.stdout)['parameters'] if p['kind'] in SETTABLE and p['name'] != 'preview']


def default_text(p):
    if p['kind'] == 'choice':
        return entry_id(p, p['value'])
    if p['kind'] == 'check box':
        return 'true' if p['value'] else 'false'
    return p['value']


def entry_id(p, text):
    return next(e['id'] for e in p['entries'] if e['text'] == text)


class Profile:
    """An Inkscape profile folder with the extensions installed."""

    def __init__(self, name):
        self.dir = os.path.join(opts.work, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        self.extensions = os.path.join(self.dir, 'extensions')
        r = ambrel('inkscape-extensions', self.extensions)
        assert r.returncode == 0, r.stderr
        self.prefs({})

    def prefs(self, values):
        """values: {extension id: {parameter name: text}}, written as Inkscape keeps them."""
        root = ET.Element('inkscape', {'version': '1'})
        group = ET.SubElement(root, 'group', {'id': 'extensions'})
        for ext, vs in values.items():
            for k, v in vs.items():
                group.set(ext + '.' + k, str(v))
        ET.ElementTree(root).write(os.path.join(self.dir, 'preferences.xml'), encoding='UTF-8', xml_declaration=True)

    def inkscape(self, actions, document):
        env = dict(os.environ, INKSCAPE_PROFILE_DIR=self.dir)
        # A message box of Inkscape's would wait for a click: the timeout ends it.
        r = run(['inkscape', '--batch-process', '--actions=' + ';'.join(actions), document], env=env, timeout=40)
        assert r.returncode == 0, r.stderr
        return r


def close(a, b, tol=1e-3):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def differences(a, b, given_ids=None, where='', out=None):
    """Where two `ambrel inspect` trees differ; numbers within a tolerance, as
    Inkscape writes its own number formats. Ids a filter gave new art are
    compared only when in `given_ids`: they count the document's elements,
    and Inkscape adds some of its own."""
    out = [] if out is None else out
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                out.append(where + '/' + k + ' only in one')
            elif k == 'id' and given_ids is not None and b[k] not in given_ids:
                continue
            else:
                differences(a[k], b[k], given_ids, where + '/' + k, out)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            out.append('%s: %d against %d items' % (where, len(a), len(b)))
        for i, (x, y) in enumerate(zip(a, b)):
            differences(x, y, given_ids, '%s[%d]' % (where, i), out)
    elif isinstance(a, bool) or isinstance(b, bool) or not isinstance(a, (int, float)) or not isinstance(b, (int, float)):
        if a != b:
            out.append('%s: %r against %r' % (where, a, b))
    elif not close(a, b):
        out.append('%s: %r against %r' % (where, a, b))
    return out


def ids_in(tree):
    if isinstance(tree, dict):
        return ({tree["id"]} if "id" in tree else set()).union(*[ids_in(v) for v in tree.values()])
    if isinstance(tree, list):
        return set().union(*[ids_in(v) for v in tree])
    return set()


def read(path):
    with open(path) as f:
        return f.read()


def inspect(path):
    r = ambrel('inspect', path)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


class Runner(unittest.TestCase):
    """The runner script called as Inkscape calls it, without Inkscape."""

    @classmethod
    def setUpClass(cls):
        cls.dir = os.path.join(opts.work, 'runner')
        shutil.rmtree(cls.dir, ignore_errors=True)
        os.makedirs(cls.dir)
        r = ambrel('inkscape-extensions', cls.dir)
        assert r.returncode == 0, r.stderr
        cls.doc = os.path.join(cls.dir, 'in.svg')
        shutil.copy(FIXTURE, cls.doc)

    def runner(self, *args):
        return run(['sh', os.path.join(self.dir, 'ambrel-inkscape.sh')] + list(args), cwd=self.dir)

    def test_shell_syntax_in_values_is_data(self):
        mark = os.path.join(self.dir, 'ran')
        cases = [
            ['--out-v=$(touch %s)' % mark],
            ['--out-v=1; touch %s' % mark],
            ['--out-v=`touch %s`' % mark],
            ['--id=a$(touch %s)' % mark],
            ['--id=a;touch %s' % mark],
            ['--link-out-in=true"; touch %s; "' % mark],
        ]
        before = read(self.doc)
        for extra in cases:
            with self.subTest(extra=extra):
                r = self.runner('--ambrel-filter=amb_kinkwell', *extra, self.doc)
                self.assertNotEqual(r.returncode, 0)
                self.assertEqual(r.stdout, '')
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
                self.assertFalse(os.path.exists(mark), 'a value ran a command')
        self.assertEqual(read(self.doc), before)

    def test_a_value_with_blanks_and_quotes_reaches_ambrel_whole(self):
        # The popup entry by its text, blanks and an apostrophe in it: one argument.
        r = self.runner('--ambrel-filter=amb_swellix', "--centre=Default Centre - Path's Centre", '--id=a', self.doc)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, '')
        ref = ambrel('apply', 'swellix', self.doc, '-o', '-', '--select', '#a', '--seed', '1', '--set', 'preview=off')
        self.assertEqual(r.stdout, ref.stdout)

    def test_failure_is_one_line_and_no_document(self):
        cases = [
            (['--ambrel-filter=amb_kinkwell', '--id=nothing-here'], 'nothing-here', 1),
            # Glyphscatter takes type only: its Error dialog's text, with the filter's title.
            (['--ambrel-filter=amb_glyphscatter', '--id=a', '--size-value=3'],
             'Glyphscatter: The selection is not valid for this filter.', 2),
            (['--ambrel-filter=amb_kinkwell', '--out-v=many'], 'many', 64),
            (['--ambrel-filter=amb_kinkwell', '--no-such-item=1'], 'no-such-item', 64),
            (['--ambrel-filter=amb_kinkwell', '--ambrel-unknown=1'], 'ambrel-unknown', 64),
        ]
        for args, said, code in cases:
            with self.subTest(args=args):
                r = self.runner(*args, self.doc)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertEqual(r.stdout, '')
                lines = r.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertIn(said, lines[0])

    def test_a_plugin_folder_with_quotes_and_dollars_in_its_path(self):
        odd = os.path.join(self.dir, "it's $(x) `y`", 'plugins')
        os.makedirs(odd)
        shutil.copy(os.path.join(opts.plugins, 'amb_kinkwell.so'), odd)
        ext = os.path.join(self.dir, 'odd-extensions')
        r = run([opts.ambrel, '--plugins', odd, 'inkscape-extensions', ext])
        self.assertEqual(r.returncode, 0, r.stderr)
        r = run(['sh', os.path.join(ext, 'ambrel-inkscape.sh'), '--ambrel-filter=amb_kinkwell', self.doc])
        self.assertEqual((r.returncode, r.stderr), (0, ''))
        self.assertTrue(r.stdout.startswith('<svg'))

    def test_ids_select_and_no_id_selects_all(self):
        for ids, select in [([], 'all'), (['--id=a'], '#a'), (['--id=a', '--id=b'], '#a,#b')]:
            with self.subTest(ids=ids):
                r = self.runner('--ambrel-filter=amb_kinkwell', '--out-v=150', '--in-h=-60', *ids, self.doc)
                self.assertEqual(r.returncode, 0, r.stderr)
                ref = ambrel('apply', 'kinkwell', self.doc, '-o', '-', '--select', select, '--set', 'preview=off',
                             '--set', 'out-v=150',
                             '--set', 'in-h=-60', '--seed', '1')
                self.assertEqual(r.stdout, ref.stdout)


@unittest.skipUnless(have_inkscape(), 'needs inkscape and a display')
class Schema(unittest.TestCase):
    """Each .inx against Inkscape's schema and the filter's parameters."""

    @classmethod
    def setUpClass(cls):
        cls.profile = Profile('schema')

    def test_valid_against_inkscapes_schema(self):
        if not shutil.which('xmllint') or not os.path.exists(SCHEMA):
            self.skipTest('no xmllint or schema')
        # The schema Inkscape ships predates its shell interpreter.
        schema = os.path.join(self.profile.dir, 'inx.rng')
        with open(SCHEMA) as f, open(schema, 'w') as g:
            g.write(f.read().replace('<value>perl</value>', '<value>perl</value><value>shell</value>'))
        for name in FILTERS:
            with self.subTest(name=name):
                r = run(['xmllint', '--noout', '--relaxng', schema,
                         os.path.join(self.profile.extensions, 'amb_%s.inx' % name)])
                self.assertEqual(r.returncode, 0, r.stderr)

    def test_the_runner_names_the_program_and_modules_that_wrote_it(self):
        text = read(os.path.join(self.profile.extensions, 'ambrel-inkscape.sh'))
        self.assertIn("exec '%s' --quiet --plugins '%s' inkscape-run \"$@\"\n"
                      % (os.path.realpath(opts.ambrel), os.path.realpath(opts.plugins)), text)

    def test_every_parameter_with_its_kind_label_range_and_entries(self):
        kinds = {'number': 'float', 'whole number': 'int', 'choice': 'optiongroup', 'check box': 'bool'}
        for name in FILTERS:
            with self.subTest(name=name):
                root = ET.parse(os.path.join(self.profile.extensions, 'amb_%s.inx' % name)).getroot()
                self.assertEqual(root.find(NS + 'id').text, 'org.ambrel.' + name)
                # The program and modules that wrote it, by absolute path.
                deps = {d.get('type'): d.text for d in root.iter(NS + 'dependency')}
                self.assertEqual(deps['executable'], os.path.realpath(opts.ambrel))
                self.assertEqual(deps['file'], os.path.join(os.path.realpath(opts.plugins), 'amb_%s.so' % name))
                menu = root.find(NS + 'effect/' + NS + 'effects-menu/' + NS + 'submenu')
                self.assertEqual(menu.get('name'), 'Ambrel Pack 2')
                inx = {p.get('name'): p for p in root.iter(NS + 'param')}
                model = params(name)
                self.assertEqual({n for n in inx if not n.startswith('ambrel-')}, {p['name'] for p in model})
                for p in model:
                    e = inx[p['name']]
                    self.assertEqual(e.get('type'), kinds[p['kind']], p['name'])
                    if p['kind'] in ('number', 'whole number'):
                        self.assertEqual(float(e.get('min')), p['min'], p['name'])
                        self.assertEqual(float(e.get('max')), p['max'], p['name'])
                    if p['kind'] == 'number':
                        self.assertEqual(int(e.get('precision')), p['precision'], p['name'])
                    if p['kind'] == 'choice':
                        options = {int(o.get('value')): o.text for o in e.iter(NS + 'option')}
                        self.assertEqual(options, {x['id']: x['text'] for x in p['entries']}, p['name'])
                    # A row's later items stand under its first one's label.
                    if e.get('gui-text'):
                        self.assertIn(e.get('gui-text'), (p['label'], p['name'].replace('-', ' ').capitalize()))
                drawing = [n for n in inx if n.startswith('ambrel-drawing.')]
                self.assertEqual(sorted(sum((n.split('.')[1:] for n in drawing), [])),
                                 sorted(p['name'] for p in model if p['dependsOnDrawing']))


@unittest.skipUnless(have_inkscape(), 'needs inkscape and a display')
class Loaded(unittest.TestCase):
    """What Inkscape passes once it has loaded each .inx, through a runner that records it."""

    @classmethod
    def setUpClass(cls):
        cls.profile = Profile('loaded')
        cls.args = os.path.join(cls.profile.dir, 'args')
        os.makedirs(cls.args)
        with open(os.path.join(cls.profile.extensions, 'ambrel-inkscape.sh'), 'w') as f:
            f.write('#!/bin/sh\n'
                    'for a; do case $a in --ambrel-filter=*) name=${a#--ambrel-filter=};; esac; last=$a; done\n'
                    "printf '%%s\\n' \"$@\" > '%s'/\"$name\"\n"
                    'cat "$last"\n' % cls.args)
        cls.model = {name: params(name) for name in FILTERS}
        cls.doc = os.path.join(cls.profile.dir, 'in.svg')
        shutil.copy(FIXTURE, cls.doc)

    def passed(self, values):
        self.profile.prefs(values)
        self.profile.inkscape(['org.ambrel.%s.noprefs' % n for n in FILTERS], self.doc)
        out = {}
        for name in FILTERS:
            with open(os.path.join(self.args, 'amb_' + name)) as f:
                lines = f.read().splitlines()
            self.assertEqual(lines[-1][:1], '/', 'the document comes last')
            out[name] = dict(a[2:].split('=', 1) for a in lines[:-1])
        return out

    def test_defaults_are_the_dialogs_values_after_init(self):
        got = self.passed({})
        for name in FILTERS:
            with self.subTest(name=name):
                args = got[name]
                self.assertEqual(args['ambrel-filter'], 'amb_' + name)
                self.assertEqual(args['ambrel-seed'], '1')
                for p in self.model[name]:
                    v = args[p['name']]
                    if p['kind'] == 'choice':
                        self.assertEqual(int(v), entry_id(p, p['value']), p['name'])
                    elif p['kind'] == 'check box':
                        self.assertEqual(v, 'true' if p['value'] else 'false', p['name'])
                    else:
                        self.assertTrue(close(float(v), p['value'], 1e-6), (p['name'], v, p['value']))
                for k, v in args.items():
                    if k.startswith('ambrel-drawing.'):
                        self.assertEqual(v, 'true', k)
        # What Inkscape passes at the defaults, to the real runner: every filter's panel runs.
        real = os.path.join(self.profile.dir, 'real')
        self.assertEqual(ambrel('inkscape-extensions', real).returncode, 0)
        doc = os.path.join(self.profile.dir, 'text.svg')
        with open(doc, 'w') as f:
            f.write(read(FIXTURE).replace('</g>', '<text id="t" x="20" y="150" font-size="20">Ambrel</text></g>'))
        for name in FILTERS:
            with self.subTest(name=name, run='defaults'):
                args = ['--%s=%s' % kv for kv in got[name].items()]
                r = run(['sh', os.path.join(real, 'ambrel-inkscape.sh')] + args + [doc])
                self.assertEqual((r.returncode, r.stderr), (0, ''))
                self.assertTrue(r.stdout.startswith('<svg'))

    def test_ranges_as_inkscape_clamps_to_them(self):
        numbers = {n: [p for p in self.model[n] if p['kind'] in ('number', 'whole number')] for n in FILTERS}
        for side, beyond in (('max', 1000), ('min', -1000)):
            got = self.passed({'org.ambrel.' + n: {p['name']: p[side] + beyond for p in ps} for n, ps in numbers.items()})
            for name in FILTERS:
                for p in numbers[name]:
                    with self.subTest(name=name, param=p['name'], side=side):
                        self.assertTrue(close(float(got[name][p['name']]), p[side], 1e-6))


@unittest.skipUnless(have_inkscape(), 'needs inkscape and a display')
class ThroughInkscape(unittest.TestCase):
    """Filters run by Inkscape's command line against `ambrel apply`."""

    @classmethod
    def setUpClass(cls):
        cls.profile = Profile('run')
        cls.model = {name: {p['name']: p for p in params(name)} for name in FILTERS}

    def check(self, label, name, ids, values, seed=1, hidden=()):
        """values: {parameter: text} as the preferences hold them. Inkscape passes
        every value of the panel, these and the defaults, so `ambrel apply` gets
        them all, but for the items the dialog takes from the drawing and those
        it hides for these values (`hidden`)."""
        out = os.path.join(self.profile.dir, label + '.svg')
        doc = os.path.join(self.profile.dir, label + '-in.svg')
        shutil.copy(FIXTURE, doc)
        prefs = dict(values, **{'ambrel-seed': seed})
        self.profile.prefs({'org.ambrel.' + name: prefs})
        actions = (['select-by-id:' + ','.join(ids)] if ids else []) + [
            'org.ambrel.%s.noprefs' % name, 'export-filename:' + out, 'export-do']
        self.profile.inkscape(actions, doc)
        ref = os.path.join(self.profile.dir, label + '-ambrel.svg')
        kept = {n for n, p in self.model[name].items() if p['dependsOnDrawing']}
        for k, v in values.items():
            if k.startswith('ambrel-drawing.') and v == 'false':
                kept -= set(k.split('.')[1:])
        # The runner sets the dialog's Preview off before the values.
        sets = ['--set', 'preview=off']
        for n, p in self.model[name].items():
            if n not in kept and n not in hidden:
                sets += ['--set', '%s=%s' % (n, values.get(n, default_text(p)))]
        r = ambrel('apply', name, FIXTURE, '-o', ref, '--select', ','.join('#' + i for i in ids) or 'all',
                   '--seed', str(seed), *sets)
        self.assertEqual(r.returncode, 0, r.stderr)
        got, want, given = inspect(out), inspect(ref), inspect(FIXTURE)
        self.assertNotEqual(differences(given, want), [], 'the values change nothing: a weak case')
        self.assertEqual(differences(got, want, ids_in(given)), [])

    def test_kinkwell(self):
        self.check('kinkwell', 'kinkwell', ['a', 'b'],
                   {'out-v': 150, 'in-h': -40, 'skip': 1, 'process': 2, 'link-out-in': 'false'})

    def test_swellix_centre_from_the_drawing_and_a_seed(self):
        self.check('swellix-drawing', 'swellix', ['a'],
                   {'centre': 2, 'bloat-mode': 2, 'bloat-factor': 60, 'random-bloat': 5, 'centre-x': 10,
                    'centre-y': 10},
                   seed=7)

    def test_swellix_centre_entered(self):
        self.check('swellix-entered', 'swellix', ['a', 'c'],
                   {'centre': 2, 'centre-x': 20, 'centre-y': 30, 'bloat-factor': 45,
                    'ambrel-drawing.centre-x.centre-y': 'false'})

    def test_inverso_without_ids_takes_the_whole_drawing(self):
        p = self.model['inverso']['channel']
        # An RGB channel has three levels: the fourth is hidden, and Inkscape passes it all the same.
        self.check('inverso', 'inverso', [], {'channel': entry_id(p, 'RGB - Fill'), 'level-1': 60},
                   hidden=('level-4',))

    def test_tilecast(self):
        self.check('tilecast', 'tilecast', ['c'],
                   {'vertical': 3, 'horizontal': 2, 'vertical-interval': 50, 'start-angle': 30})


def main():
    global opts
    ap = argparse.ArgumentParser()
    ap.add_argument('--ambrel', required=True)
    ap.add_argument('--plugins', required=True)
    ap.add_argument('--work', required=True)
    opts, rest = ap.parse_known_args()
    opts.ambrel, opts.plugins, opts.work = (os.path.abspath(p) for p in (opts.ambrel, opts.plugins, opts.work))
    # Inkscape's extension actions exist only with a display: one X server for the whole run.
    if not os.environ.get('DISPLAY') and shutil.which('xvfb-run') and shutil.which('inkscape'):
        os.execvp('xvfb-run', ['xvfb-run', '-a', sys.executable] + sys.argv)
    os.makedirs(opts.work, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(0 if have_inkscape() else SKIPPED)


if __name__ == '__main__':
    main()
