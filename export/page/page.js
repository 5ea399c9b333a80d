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
  function listItem(list, text, goTo) {
    const li = element('li', goTo === undefined || goTo < 0 ? 'none' : '', text);
    if (goTo !== undefined && goTo >= 0) li.addEventListener('click', () => goToNode(goTo, true));
    list.append(li);
  }
  function showSource(i) {
    const where = document.getElementById('where');
    const source = document.getElementById('source');
    where.textContent = fileName(D.file[i]) + ', line ' + D.line[i];
    source.textContent = '';
    const runs = D.sources[D.file[i]] || [];
    const line = D.line[i];
    let shown = 0;
    for (const [first, lines] of runs) {
      if (line < first || line >= first + lines.length) continue;
      for (let l = Math.max(first, line - 3); l <= Math.min(first + lines.length - 1, line + 3); l++) {
        const span = element('span', l === line ? 'here' : '');
        span.append(element('span', 'no', String(l)), document.createTextNode(lines[l - first]));
        source.append(span);
        shown++;
      }
    }
    if (!shown) source.append(element('span', 'none', 'The source could not be read at export time.'));
  }
  function showPanels(i) {
    showSource(i);
    const chain = document.getElementById('chain');
    chain.textContent = '';
    const path = [];
    for (let p = i; p >= 0; p = parent[p]) path.push(p);
    for (let k = path.length - 1; k >= 0; k--) {
      const p = path[k];
      listItem(chain, D.line[p] + '  ' + baseName(D.file[p]) + '  ' + D.level[p] + '  ' +
        D.names[D.name[p]], p);
    }
    const name = D.names[D.name[i]];
    const callers = document.getElementById('callers');
    callers.textContent = '';
    document.getElementById('callers-title').textContent = name + ' called by';
    for (const f of D.used_in[D.name[i]] || []) {
      const fn = D.functions[f];
      listItem(callers, D.names[fn[0]] + '  ' + baseName(fn[1]) + ':' + fn[2], firstNode[fn[0]]);
    }
    if (!callers.firstChild) listItem(callers, 'no function');
    const callees = document.getElementById('callees');
    callees.textContent = '';
    document.getElementById('callees-title').textContent = name + ' calls';
    const f = definitionOf(i);
    if (f >= 0) {
      for (const c of D.calls[f]) listItem(callees, D.names[c], firstNode[c]);
      for (const c of D.refs[f]) listItem(callees, D.names[c] + '  REF', firstNode[c]);
    }
    if (!callees.firstChild) listItem(callees, f >= 0 ? 'nothing' : 'not defined in the sources');
  }
  function select(i, scroll) {
    if (i < 0 || i >= n) return;
    reveal(i);
    if (selected >= 0 && rows.get(selected)) rows.get(selected).classList.remove('selected');
    selected = i;
    const row = rows.get(i);
    row.classList.add('selected');
    row.setAttribute('aria-selected', 'true');
    if (scroll) row.scrollIntoView({block: 'nearest'});
    showPanels(i);
  }
  function goToNode(i, focusTree) {
    select(i, true);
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
  // case), those of the tree first, at most 200 shown.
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
    if (node >= 0) {
      goToNode(node, true);
    } else {
      search.value = D.names[D.functions[f][0]] + ': not in this tree';
      search.select();
    }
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
    const inTree = [];
    const outside = [];
    D.functions.forEach((fn, f) => {
      if (D.names[fn[0]].toLowerCase().includes(text)) (firstNode[fn[0]] >= 0 ? inTree : outside).push(f);
    });
    const exact = (f) => (D.names[D.functions[f][0]].toLowerCase() === text ? 0 : 1);
    inTree.sort((a, b) => exact(a) - exact(b));
    found = inTree.concat(outside).slice(0, 200);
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
  document.body.dataset.ready = 'true';
})();
