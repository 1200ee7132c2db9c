import React, { useState as useLocal } from 'react';
import api from '@/lib';
import { load } from './util';
import missing from './missing';

export function App() {
  const [x] = useLocal(0);
  return <div onClick={() => load(x)}>{render()}</div>;
}

export const Card = () => null;
var helper = () => track();

class Store {
  save() { persist(); this.save(); }
}
const Widget = memo(() => { track(); });
function outer() { items.forEach(i => use(i)); }
