#!/usr/bin/env python3
"""Lists file-local names (in an anonymous namespace or declared static) that two or more .cpp
files of one folder define. Sources compile in unity batches, so such names must be unique within
their folder or a batch fails to compile. A rough text scan: it reads top-level declarations only.

Usage: python3 tools/anonclash.py src/sales tests/sales ...   (prints "folder name file file ...")
"""
import re, sys, os, collections

def names(path):
    s=open(path,encoding='utf-8',errors='replace').read()
    s=re.sub(r'//[^\n]*','',s); s=re.sub(r'/\*.*?\*/','',s,flags=re.S)
    s=re.sub(r'"(\\.|[^"\\])*"','""',s)
    out=set(); depth=0; anon=[] ; i=0
    lines=s.split('\n')
    stack=[]
    for ln in lines:
        st=ln.strip()
        inanon = any(stack)
        d=len(stack)
        if (inanon and d>=1 and all(x is not None for x in stack) and d==len(stack)) or st.startswith('static '):
            top = (inanon and (ln[:1] not in (' ','\t','}'))) or (not inanon and d==0 and st.startswith('static '))
            if top:
                m=re.match(r'(?:static\s+)?(?:inline\s+)?(?:constexpr\s+)?(?:const\s+)?(struct|class|enum(?:\s+class)?)\s+(\w+)',st)
                if m: out.add(m.group(2))
                else:
                    m=re.match(r'[\w:<>,\s\*&]+?[\s\*&](\w+)\s*\(',st)
                    if m and m.group(1) not in ('if','for','while','switch','return'): out.add(m.group(1))
                    else:
                        m=re.match(r'[\w:<>,\s\*&]+?[\s\*&](\w+)\s*(=|\[|\{|;)',st)
                        if m: out.add(m.group(1))
        for ch in ln:
            if ch=='{':
                stack.append('anon' if re.search(r'namespace\s*$',ln[:ln.index('{')].strip()+' ') or re.match(r'\s*namespace\s*\{',ln) else '')
            elif ch=='}':
                if stack: stack.pop()
    return out
for d in sys.argv[1:]:
    m=collections.defaultdict(list)
    for f in sorted(os.listdir(d)):
        if f.endswith('.cpp'):
            for n in names(os.path.join(d,f)): m[n].append(f)
    for n,fs in sorted(m.items()):
        if len(fs)>1: print(d,n,' '.join(fs))
