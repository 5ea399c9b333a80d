// The page's script: the Logical Tree as an outline whose rows are made
// only as nodes are opened, the search, and the panels of the selected
// node. Every name and file name is set as text (textContent), never as
// markup.
'use strict';
(function () {
  const D = JSON.parse(document.getElementById('velmor-data').textContent);
  const KINDS = ['PROTO', 'CALL', 'DEFN', 'MACRO', 'RECUR', 'GOTO', 'LABEL', 'REF'];
  const n = D.level.length;

  // Each node's parent and the end of its subtree (the nodes of a subtree
  // follow it, depth first).
  const parent = new Int32Array(n);
  const end = new Int32Array(n);
  const stack = [];
  for (let i = 0; i < n; i++) {
    while (stack.length && D.level[stack[stack.length - 1]] >= D.level[i]) end[stack.pop()] = i;
    parent[i] = stack.length ? stack[stack.length - 1] : -1;
    stack.push(i);
  }
  while (stack.length) end[stack.pop()] = n;
  const seen = new Uint8Array(n);
  for (const i of D.seen) seen[i] = 1;
  // The first node of each name, where a search goes.
  const firstNode = new Int32Array(D.names.length).fill(-1);
  for (let i = 0; i < n; i++) if (firstNode[D.name[i]] < 0) firstNode[D.name[i]] = i;
  // The definitions of each name (static functions of several files).
  const definitions = new Map();
  D.functions.forEach((f, index) => {
    if (!definitions.has(f[0])) definitions.set(f[0], []);
    definitions.get(f[0]).push(index);
  });

  const tree = document.getElementById('tree');
  const search = document.getElementById('search');
  const results = document.getElementById('results');
  const open = new Uint8Array(n);
  const rows = new Map();  // node -> its row, for the rows made
  let selected = -1;

  function fileName(file) {
    return file >= 0 && file < D.files.length ? D.files[file] : '?';
  }
  function baseName(file) {
    const name = fileName(file);
    return name.slice(name.lastIndexOf('/') + 1);
  }
  // The mark a node carries, as the viewer's header names it; none for a
  // plain call.
  function mark(i) {
    if (seen[i]) return 'SEEN';
    const kind = KINDS[D.kind[i]] || '?';
    return kind === 'CALL' ? '' : kind;
  }
  function hasChildren(i) {
    return end[i] > i + 1;
  }
  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function makeRow(i) {
    const row = element('div', 'row');
    row.dataset.i = i;
    row.setAttribute('role', 'treeitem');
    row.setAttribute('aria-level', D.level[i] + 1);
    row.style.paddingLeft = (4 + 18 * Math.max(0, D.level[i])) + 'px';
    const toggle = element('span', 'tog', hasChildren(i) ? (open[i] ? '\u25be' : '\u25b8') : '');
    row.append(toggle, element('span', 'name', D.names[D.name[i]] + (seen[i] ? ' ...' : '')));
    const m = mark(i);
    if (m) row.append(element('span', 'kind ' + m, m));
    row.append(element('span', 'where', baseName(D.file[i]) + ':' + D.line[i]));
    if (hasChildren(i)) row.setAttribute('aria-expanded', open[i] ? 'true' : 'false');
    rows.set(i, row);
    return row;
  }
  // The rows of i's children, and of theirs where open, in order.
  function childRows(i, into) {
    for (let c = i + 1; c < end[i]; c = end[c]) {
      into.append(makeRow(c));
      if (open[c]) childRows(c, into);
    }
  }
  function setOpen(i, value) {
    if (!hasChildren(i) || !!open[i] === value) return;
    open[i] = value ? 1 : 0;
    const row = rows.get(i);
    if (!row) return;
    row.firstChild.textContent = value ? '\u25be' : '\u25b8';
    row.setAttribute('aria-expanded', value ? 'true' : 'false');
    if (value) {
      const rest = document.createDocumentFragment();
      childRows(i, rest);
      row.after(rest);
    } else {
      for (let next = row.nextElementSibling; next && Number(next.dataset.i) < end[i];) {
        const gone = next;
        next = next.nextElementSibling;
        rows.delete(Number(gone.dataset.i));
        gone.remove();
      }
      // A selection inside what closed goes to the node that closed.
      if (selected > i && selected < end[i]) select(i, false);
    }
  }
  // Opens the ancestors of i, outermost first, so that its row is made.
  function reveal(i) {
    const chain = [];
    for (let p = parent[i]; p >= 0; p = parent[p]) chain.push(p);
    for (let k = chain.length - 1; k >= 0; k--) setOpen(chain[k], true);
  }

  // The definition a node stands for: of its name, the one in the node's
  // own file first, as a call is resolved.
  function definitionOf(i) {
    const list = definitions.get(D.name[i]);
    if (!list) return -1;
    for (const f of list) if (D.functions[f][1] === D.file[i]) return f;
    return list[0];
  }
  // An entry of a panel's list; `action` runs on a click (none: plain
  // text, `faint`: a note rather than an entry).
  function listItem(list, text, action, faint) {
    const li = element('li', faint ? 'none' : action ? 'link' : 'outside', text);
    if (action) li.addEventListener('click', action);
    list.append(li);
  }
  function showSource(file, line) {
    const where = document.getElementById('where');
    const source = document.getElementById('source');
    where.textContent = fileName(file) + ', line ' + line;
    source.textContent = '';
    let shown = 0;
    for (const [first, lines] of D.sources[file] || []) {
      if (line < first || line >= first + lines.length) continue;
      const last = Math.min(first + lines.length - 1, line + 3);
      for (let l = Math.max(first, line - 3); l <= last; l++) {
        const span = element('span', l === line ? 'here' : '');
        span.append(element('span', 'no', String(l)), document.createTextNode(lines[l - first]));
        source.append(span);
        shown++;
      }
    }
    if (!shown) source.append(element('span', 'none', 'The source could not be read at export time.'));
  }
  // Where a click on a function's name leads: the node `near` calls by
  // that name when it has one, else the first node of the name, else the
  // function shown on its own (one the tree does not reach).
  function goToName(nameId, near) {
    if (near >= 0) {
      for (let c = near + 1; c < end[near]; c = end[c])
        if (D.name[c] === nameId) return () => goToNode(c, true);
    }
    if (firstNode[nameId] >= 0) return () => goToNode(firstNode[nameId], true);
    const list = definitions.get(nameId);
    return list ? () => showFunction(list[0]) : null;
  }
  // The panels for a name at a place: `node` its node in the tree (-1 for
  // a function the tree does not reach), `f` its definition (-1: none).
  function showPanels(nameId, file, line, node, f) {
    showSource(file, line);
    const chain = document.getElementById('chain');
    chain.textContent = '';
    const path = [];
    for (let p = node; p >= 0; p = parent[p]) path.push(p);
    for (let k = path.length - 1; k >= 0; k--) {
      const p = path[k];
      listItem(chain, D.line[p] + '  ' + baseName(D.file[p]) + '  ' + D.level[p] + '  ' +
        D.names[D.name[p]], () => goToNode(p, true));
    }
    if (node < 0) listItem(chain, 'not reached from ' + D.root + '()', null, true);
    const name = D.names[nameId];
    const callers = document.getElementById('callers');
    callers.textContent = '';
    document.getElementById('callers-title').textContent = name + ' called by';
    for (const c of D.used_in[nameId] || []) {
      const fn = D.functions[c];
      listItem(callers, D.names[fn[0]] + '  ' + baseName(fn[1]) + ':' + fn[2],
               firstNode[fn[0]] >= 0 ? () => goToNode(firstNode[fn[0]], true) : () => showFunction(c));
    }
    if (!callers.firstChild) listItem(callers, 'no function', null, true);
    const callees = document.getElementById('callees');
    callees.textContent = '';
    document.getElementById('callees-title').textContent = name + ' calls';
    if (f >= 0) {
      for (const c of D.calls[f]) listItem(callees, D.names[c], goToName(c, node));
      for (const c of D.refs[f]) listItem(callees, D.names[c] + '  REF', goToName(c, node));
    }
    if (!callees.firstChild)
      listItem(callees, f >= 0 ? 'nothing' : 'not defined in the sources', null, true);
  }
  // A function the tree does not reach, shown by its definition.
  function showFunction(f) {
    // The tree's selection stays where it was, for the keys, but unmarked.
    if (selected >= 0 && rows.get(selected)) rows.get(selected).classList.remove('selected');
    const fn = D.functions[f];
    showPanels(fn[0], fn[1], fn[2], -1, f);
  }
  function select(i, scroll) {
    if (i < 0 || i >= n) return;
    reveal(i);
    const before = rows.get(selected);
    if (before) {
      before.classList.remove('selected');
      before.removeAttribute('aria-selected');
    }
    selected = i;
    const row = rows.get(i);
    row.classList.add('selected');
    row.setAttribute('aria-selected', 'true');
    if (scroll) row.scrollIntoView({block: scroll === 'center' ? 'center' : 'nearest'});
    showPanels(D.name[i], D.file[i], D.line[i], i, definitionOf(i));
  }
  // A jump (from the search or a panel) puts the node mid-page.
  function goToNode(i, focusTree) {
    select(i, 'center');
    if (focusTree) tree.focus();
  }

  tree.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row) return;
    const i = Number(row.dataset.i);
    if (event.target.classList.contains('tog')) setOpen(i, !open[i]);
    select(i, false);
    tree.focus();
  });
  tree.addEventListener('dblclick', (event) => {
    const row = event.target.closest('.row');
    if (row) setOpen(Number(row.dataset.i), !open[Number(row.dataset.i)]);
  });

  function visibleNeighbour(i, forward) {
    const row = rows.get(i);
    const other = row && (forward ? row.nextElementSibling : row.previousElementSibling);
    return other ? Number(other.dataset.i) : -1;
  }
  function pageStep(i, forward) {
    const rowHeight = (rows.get(i) || tree.firstChild).offsetHeight || 18;
    let steps = Math.max(1, Math.floor(tree.clientHeight / rowHeight) - 1);
    let at = i;
    for (let next; steps > 0 && (next = visibleNeighbour(at, forward)) >= 0; steps--) at = next;
    return at;
  }
  tree.addEventListener('keydown', (event) => {
    if (selected < 0) return;
    let next = -1;
    switch (event.key) {
      case 'ArrowDown': next = visibleNeighbour(selected, true); break;
      case 'ArrowUp': next = visibleNeighbour(selected, false); break;
      case 'PageDown': next = pageStep(selected, true); break;
      case 'PageUp': next = pageStep(selected, false); break;
      case 'Home': next = Number(tree.firstChild.dataset.i); break;
      case 'End': next = Number(tree.lastChild.dataset.i); break;
      case 'ArrowRight':
        if (hasChildren(selected) && !open[selected]) setOpen(selected, true);
        else if (hasChildren(selected)) next = selected + 1;
        break;
      case 'ArrowLeft':
        if (open[selected]) setOpen(selected, false);
        else next = parent[selected];
        break;
      case 'Enter': setOpen(selected, !open[selected]); break;
      default: return;
    }
    event.preventDefault();
    if (next >= 0) select(next, true);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === '/' && document.activeElement !== search) {
      event.preventDefault();
      search.focus();
      search.select();
    }
  });

  // The search: defined functions whose name holds the text typed (any
  // case), at most 200 shown.
  let found = [];
  let active = -1;
  function setActive(k) {
    const items = results.children;
    if (active >= 0 && items[active]) items[active].classList.remove('active');
    active = k;
    if (active >= 0 && items[active]) {
      items[active].classList.add('active');
      items[active].scrollIntoView({block: 'nearest'});
    }
  }
  function choose(k) {
    const f = found[k];
    if (f === undefined) return;
    results.hidden = true;
    const node = firstNode[D.functions[f][0]];
    if (node >= 0) goToNode(node, true);
    else showFunction(f);
  }
  search.addEventListener('input', () => {
    const text = search.value.toLowerCase();
    results.textContent = '';
    found = [];
    active = -1;
    if (!text) {
      results.hidden = true;
      return;
    }
    // The whole name first, then names that start with the text, then the
    // rest; in each, those the tree reaches first, then the shorter.
    const rank = [];
    D.functions.forEach((fn, f) => {
      const name = D.names[fn[0]].toLowerCase();
      const at = name.indexOf(text);
      if (at < 0) return;
      const how = name === text ? 0 : at === 0 ? 1 : 2;
      rank.push([how, firstNode[fn[0]] >= 0 ? 0 : 1, name.length, f]);
    });
    rank.sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2] || a[3] - b[3]);
    found = rank.slice(0, 200).map((r) => r[3]);
    for (let k = 0; k < found.length; k++) {
      const fn = D.functions[found[k]];
      const li = element('li', '', D.names[fn[0]] + '  ' + baseName(fn[1]) + ':' + fn[2] +
        (firstNode[fn[0]] < 0 ? '  (not in the tree)' : ''));
      li.setAttribute('role', 'option');
      li.addEventListener('mousedown', (event) => { event.preventDefault(); choose(k); });
      results.append(li);
    }
    if (!found.length) results.append(element('li', 'none', 'no function of that name'));
    results.hidden = false;
    if (found.length) setActive(0);
  });
  search.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') setActive(Math.min(active + 1, found.length - 1));
    else if (event.key === 'ArrowUp') setActive(Math.max(active - 1, 0));
    else if (event.key === 'Enter') choose(active);
    else if (event.key === 'Escape') { results.hidden = true; tree.focus(); }
    else return;
    event.preventDefault();
  });
  search.addEventListener('blur', () => { results.hidden = true; });

  // Opens on the root with its own calls shown.
  if (n > 0) {
    const top = document.createDocumentFragment();
    for (let i = 0; i < n; i = end[i]) top.append(makeRow(i));
    tree.append(top);
    setOpen(0, true);
    select(0, false);
    tree.focus();
  } else {
    tree.append(element('div', 'none', 'The Logical Tree is empty.'));
  }
  // When the page was ready, in milliseconds from the start of its load.
  document.body.dataset.readyMs = String(Math.round(performance.now()));
  document.body.dataset.ready = 'true';
})();
