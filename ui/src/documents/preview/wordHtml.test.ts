// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { PROTECTED_TEXT, sanitizeWordHtml, wordErrorText } from './wordHtml';

describe('sanitizeWordHtml', () => {
  test.each([
    ['javascript link loses its address', '<a href="javascript:x">t</a>', '<a>t</a>'],
    ['an upper-case https link stays', '<a href="HTTPS://x.nl">t</a>', '<a href="HTTPS://x.nl">t</a>'],
    ['mailto stays', '<a href="mailto:a@b.nl" target="_blank">m</a>', '<a href="mailto:a@b.nl">m</a>'],
    ['an SVG data image goes', '<p><img src="data:image/svg+xml;base64,AAAA" alt="x"></p>', '<p></p>'],
    ['a remote image goes', '<img src="https://x/y.png">', ''],
    [
      'a PNG data image stays with its alt',
      '<img src="data:image/png;base64,AAAA" alt="logo" width="9">',
      '<img src="data:image/png;base64,AAAA" alt="logo">',
    ],
    [
      'colspan of digits stays',
      '<table><tbody><tr><td colspan="2">a</td></tr></tbody></table>',
      '<table><tbody><tr><td colspan="2">a</td></tr></tbody></table>',
    ],
    [
      'colspan 2x goes',
      '<table><tbody><tr><td colspan="2x">a</td></tr></tbody></table>',
      '<table><tbody><tr><td>a</td></tr></tbody></table>',
    ],
    ['svg with its content goes', '<p>a<svg><text>b</text></svg>c</p>', '<p>ac</p>'],
    ['unknown elements are unwrapped', '<div><p>x</p></div>', '<p>x</p>'],
    ['event handlers go', '<p onclick="alert(1)">x</p>', '<p>x</p>'],
    ['scripts go whatever their case', '<SCRIPT>alert(1)</SCRIPT><p>x</p>', '<p>x</p>'],
    ['style blocks go', '<style>p{}</style><h1 style="color:red">T</h1>', '<h1>T</h1>'],
  ])('%s', (_, html, clean) => expect(sanitizeWordHtml(html)).toBe(clean));
});

test.each([
  ["Can't find end of central directory : is this a zip file ?", PROTECTED_TEXT],
  ['File is Encrypted', PROTECTED_TEXT],
  ['Onbekende fout', 'Onbekende fout'],
])('Word error %s', (message, shown) => expect(wordErrorText(message)).toBe(shown));
